// The planner's worker, and the core that collects re-planning requests on
// the main thread and hands them to the worker when they fall due.
#include "advertising/ad_planning_core.h"

#include "foundation/database.h"
#include "foundation/dates.h"

#include <QElapsedTimer>

#include <algorithm>

namespace ondi {

// --- The worker --------------------------------------------------------------------

TThreadCalculPublicites::TThreadCalculPublicites(TReglagesCalculPublicites reglages, TContexteCalculPublicites contexte,
                                                 Terminer terminer)
    : m_reglages(std::move(reglages))
    , m_contexte(std::move(contexte))
    , m_terminer(std::move(terminer))
{
}

void TThreadCalculPublicites::Executer()
{
    const TBilanCalculPublicites bilan = CalculerPublicites(m_reglages, m_contexte);
    if (m_terminer)
        Synchroniser([this, &bilan] { m_terminer(bilan); });
}

// --- Clock changes ------------------------------------------------------------------

bool TDetecteurChangementHorloge::Verifier(qint64 locale, qint64 monotoneMs)
{
    return Verifier(locale, UnixLocaleVersVraie(locale), monotoneMs);
}

bool TDetecteurChangementHorloge::Verifier(qint64 locale, qint64 vrai, qint64 monotoneMs)
{
    if (!m_initialise) {
        m_initialise = true;
        m_locale = locale;
        m_vrai = vrai;
        m_monotoneMs = monotoneMs;
        return false;
    }
    const qint64 ecoule = monotoneMs - m_monotoneMs;
    const bool pas = std::abs((vrai - m_vrai) * 1000 - ecoule) > kToleranceMs;
    // The true clock ran on: the local reading moved with the zone's rules
    // (the last check reads the same under them today), or the zone itself
    // was changed, which moves the readings the plan is kept in.
    const bool regle = std::abs((locale - m_locale) * 1000 - ecoule) <= kToleranceMs
        || UnixVraieVersLocale(m_vrai) == m_locale;
    m_locale = locale;
    m_vrai = vrai;
    m_monotoneMs = monotoneMs;
    return pas || !regle;
}

// --- The core ----------------------------------------------------------------------

TPlanificationPublicites::~TPlanificationPublicites()
{
    m_fin = true;
    ArreterThread(ThreadCalculPublicites, true);
}

TPlanificationPublicites::TPlanificationPublicites()
{
    RapportWeb.OutilActif = [this] { return Configuration.Reglages.Actif; };
    RapportGlobal.JoursProgrammation = [this] { return JoursAPlanifier; };
    connect(this, &TPlanificationPublicites::EnvoyerRapportPublicitesWeb, &RapportWeb,
            &TRapportPublicitesWeb::EnvoyerRapportPublicitesWeb);
}

TClesConfiguration TPlanificationPublicites::ClesConfiguration()
{
    TClesConfiguration cles = {CleEntiere(QStringLiteral("Publicités Jours"), JoursAPlanifier, kJoursPublicitesDefaut,
                                          kJoursPublicitesMin, kJoursPublicitesMax)};
    for (TCleConfiguration &cle : Configuration.ClesConfiguration())
        cles.push_back(std::move(cle));
    for (TCleConfiguration &cle : ClesConfigurationArbresPublicites(Arbres))
        cles.push_back(std::move(cle));
    for (TCleConfiguration &cle : ClesConfigurationRapportAnnonceur(RapportAnnonceur.Reglages))
        cles.push_back(std::move(cle));
    cles.push_back(CleTexte(QStringLiteral("Publicités Accès Web URL"), RapportWeb.URL));
    cles.push_back(CleTexteChiffre(QStringLiteral("Publicités Accès Web Clé"), RapportWeb.Cle));
    for (TCleConfiguration &cle : ClesConfigurationRapportPubliciteGlobal(RapportGlobal.Reglages))
        cles.push_back(std::move(cle));
    return cles;
}

qint64 TPlanificationPublicites::maintenant() const
{
    return Maintenant ? Maintenant() : MaintenantUnixLocale();
}

void TPlanificationPublicites::definirImage(int image)
{
    emit ImageOngletProgrammation(image);
}

void TPlanificationPublicites::activerRecalculer(bool actif)
{
    emit ActiverRecalculer(actif);
}

void TPlanificationPublicites::DemanderRecalculPublicites(qint64 Debut, qint64 Fin, int Jours, int Delai)
{
    if (HorlogeActive && !HorlogeActive())
        return;
    activerRecalculer(false);
    definirImage(kImageOngletEnAttente);

    const qint64 t = maintenant();
    TProgrammationPublicites &p = ProgrammationPublicites;
    bool change = false;
    if (p.EnAttente) {
        const bool ajoute = FusionnerPeriode(p.Periodes, Debut, Fin, JoursAPlanifier, t);
        const int masque = std::min(Jours | p.Jours, 127);
        change = ajoute || masque != p.Jours;
        p.Jours = masque;
    } else {
        p.Periodes.clear();
        FusionnerPeriode(p.Periodes, Debut, Fin, JoursAPlanifier, t);
        p.Jours = std::min(Jours, 127);
        change = true;
    }
    p.Echeance = t + Delai;
    if (change) {
        // The request in memory is carried out whatever happens to its copy.
        try {
            EcrireRequetePublicites(p.Periodes, p.Jours, p.Echeance);
        } catch (const std::exception &) {
        }
    }
    p.EnAttente = true;
}

bool TPlanificationPublicites::ChargerRequetePublicites()
{
    const TRequeteStockee requete = LireRequetePublicites();
    if (requete.Periodes.isEmpty())
        return false;
    ProgrammationPublicites.EnAttente = true;
    ProgrammationPublicites.Echeance = requete.Echeance;
    ProgrammationPublicites.Jours = requete.Jours;
    ProgrammationPublicites.Periodes = requete.Periodes;
    activerRecalculer(false);
    definirImage(kImageOngletEnAttente);
    return true;
}

void TPlanificationPublicites::WMTimeChange()
{
    DemanderRecalculPublicites(-1, -1, 127, 2);
}

void TPlanificationPublicites::verifierHorloge()
{
    static QElapsedTimer horlogeMonotone;
    if (!horlogeMonotone.isValid())
        horlogeMonotone.start();
    const qint64 monotone = MonotoneMs ? MonotoneMs() : horlogeMonotone.elapsed();
    const qint64 locale = maintenant();
    const qint64 vrai = MaintenantVrai ? MaintenantVrai()
        : Maintenant                   ? UnixLocaleVersVraie(locale)
                                       : QDateTime::currentSecsSinceEpoch();
    if (m_detecteur.Verifier(locale, vrai, monotone))
        WMTimeChange();
}

void TPlanificationPublicites::LancerCalculPublicites()
{
    verifierHorloge();
    TProgrammationPublicites &p = ProgrammationPublicites;
    if (!p.EnAttente || maintenant() < p.Echeance)
        return;
    // One run at a time, and the main thread never waits for one: the
    // request stays pending until the busy worker has gone.
    if (ThreadCalculPublicites.Occupe())
        return;

    TReglagesCalculPublicites reglages;
    reglages.Maximum = SpotsMaximum ? SpotsMaximum() : 5;
    reglages.Ratio = SpotsAutopromotions ? SpotsAutopromotions() : 3;
    reglages.Minutes = MinutesPublicites(MinutesEcrans ? MinutesEcrans() : QStringList());
    reglages.Periodes = p.Periodes;
    reglages.JoursAPlanifier = JoursAPlanifier;
    reglages.Masque = p.Jours;
    p.EnAttente = false;
    p.Periodes.clear();

    // Taken here rather than by the worker, so a request stored between the
    // start of the worker and its first statement is not lost.
    try {
        SupprimerRequetePublicites();
    } catch (const std::exception &) {
    }
    definirImage(kImageOngletEnAttente);

    TContexteCalculPublicites contexte;
    contexte.Maintenant = Maintenant;
    contexte.Aleatoire = Aleatoire;
    contexte.EcransPrepares = EcransPrepares ? EcransPrepares() : 0;
    m_calculEnCours = true;
    auto *travail = DemarrerThread(ThreadCalculPublicites, reglages, contexte,
                                   [this](const TBilanCalculPublicites &bilan) { TerminerCalculPublicites(bilan); });
    if (!travail) {
        TBilanCalculPublicites echec;
        echec.Reussi = false;
        echec.PeriodesNonEcrites = reglages.Periodes;
        echec.Masque = reglages.Masque;
        TerminerCalculPublicites(echec);
    }
}

void TPlanificationPublicites::TerminerCalculPublicites(const TBilanCalculPublicites &bilan)
{
    m_calculEnCours = false;
    if (m_fin)
        return;
    if (bilan.Reussi) {
        emit ConstruireArbreProgrammation();
        if (!ProgrammationPublicites.EnAttente)
            activerRecalculer(true);
        emit EnvoyerRapportPublicitesWeb(false);
        return;
    }

    // What was not written is asked again, later, so a lasting fault (a
    // full disk) does not make the planner spin; the operator can force it
    // sooner with the button.
    const qint64 t = maintenant();
    TProgrammationPublicites &p = ProgrammationPublicites;
    if (!p.EnAttente) {
        p.Periodes.clear();
        p.Jours = 0;
    }
    bool ajoute = false;
    for (const THoraire &h : bilan.PeriodesNonEcrites)
        ajoute = FusionnerPeriode(p.Periodes, h.Debut, h.Fin, JoursAPlanifier, t) || ajoute;
    if (ajoute || p.EnAttente) {
        p.Jours = std::min(p.Jours | bilan.Masque, 127);
        p.Echeance = std::max(p.EnAttente ? p.Echeance : 0, t + kDelaiNouvelEssai);
        p.EnAttente = true;
        try {
            EcrireRequetePublicites(p.Periodes, p.Jours, p.Echeance);
        } catch (const std::exception &) {
        }
    } else {
        // Nothing left to retry (its days are over): the tab must not go on
        // saying a planning is pending.
        definirImage(kImageOngletErreur);
    }
    activerRecalculer(true);
}

} // namespace ondi
