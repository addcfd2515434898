/*
 * Builds one advertiser's PDF report from the database and holds the choices and the worker start
 * that go with it. GenererRapport resolves the name to an id, lireDonnees copies the rows into
 * member lists, and MettreEnPage then lays the pages out from those lists without querying. The
 * lists and their "open" flags are the state shared by the two steps, so reading must come before
 * layout. The report runs as a worker job on an object of its own, and its result comes back
 * through the RapportTermine signal.
 */
#include "advertising/advertiser_report.h"

#include "advertising/ad_model.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/files.h"
#include "foundation/report_pdf.h"
#include "foundation/texts.h"

#include <QFileInfo>
#include <QLoggingCategory>

namespace ondi {

namespace {

Q_LOGGING_CATEGORY(lcRapportAnnonceur, "ondi.advertising.advertiserreport")

// The history part's title: the history page's caption and a colon.
constexpr int kTexteHistorique = 597;

constexpr qreal kLargeurNumero = 50;
constexpr qreal kLargeurValeur = 130;

// The advertiser's campaigns (parameter ?1).
constexpr auto kSelectionDetail = "SELECT T1.`nom` AS `campagne`, TH.`date`, TH.`auditeurs` FROM `pub_campagnes` AS T1 "
                                  "LEFT JOIN `pub_diffusions` AS TH ON T1.`id` = TH.`id_campagne` "
                                  "WHERE T1.`id_annonceur` = ?1";

// Binds the period's bounds to ?2 and ?3. With an empty filter the statement has no such
// parameters, so they are left unbound.
void lierPeriode(Requete &requete, const TFicheExporterAnnonceur::TRapport &r)
{
    if (!r.Filtre.isEmpty())
        requete.lier(2, r.Debut).lier(3, r.Fin);
}

// Shows an audience total, with text 506 in place of 0. The campaign query counts negative
// audiences as 0, so a campaign whose rows are all at -2 totals 0 and gets the text.
QString nc(qint64 auditeurs)
{
    return auditeurs == 0 ? Texte(506).trimmed() : QString::number(auditeurs);
}

void imprimerTitrePartie(TEtatPdf &etat, const QString &texte)
{
    etat.Imprimer(45, [&](QPainter &peintre, const QRectF &bande) {
        TStyleTexte s;
        s.Points = 11;
        s.Gras = true;
        EcrireTexte(peintre, bande.adjusted(0, 15, 0, 0), texte, s);
    });
}

} // namespace

// Turns the ticked boxes into the parts to print. The period part excludes the two others: with
// ParPeriode and Detail set, Historique and Programmation come out false even when ticked. Without
// Detail all three are false.
TDetailsRapportAnnonceur DetailsRapportAnnonceur(const TChoixRapportAnnonceur &c)
{
    TDetailsRapportAnnonceur d;
    d.Historique = !c.ParPeriode && c.Historique && c.Detail;
    d.Programmation = !c.ParPeriode && c.Programmation && c.Detail;
    d.Periode = c.ParPeriode && c.Detail;
    return d;
}

// Tells whether a report can be started. With Detail ticked, at least one detailed part must be
// chosen and Global alone is not enough; without it, Global decides.
bool GenerationAnnonceurPossible(const TChoixRapportAnnonceur &c, bool nomConnu, bool occupe)
{
    if (!nomConnu || occupe)
        return false;
    if (c.Detail)
        return c.ParPeriode || c.Historique || c.Programmation;
    return c.Global;
}

// --- The report -----------------------------------------------------------------------------

void TFicheExporterAnnonceur::lireDonnees(int options, qint64 maintenant)
{
    TRapport &r = Rapport;
    {
        // First and last spot dates over the advertiser's campaigns, within the filter. MIN and
        // MAX give a row even when no spot matches, with NULL in both columns.
        Requete requete(QStringLiteral("SELECT MIN(TH.`date`), MAX(TH.`date`) FROM `pub_diffusions` AS TH "
                                       "WHERE TH.`id_campagne` IN (SELECT `id` FROM `pub_campagnes` "
                                       "WHERE `id_annonceur` = ?1) AND TH.`id_campagne` > 0")
                        + r.Filtre);
        requete.lier(1, r.IdAnnonceur);
        lierPeriode(requete, r);
        if (requete.suivante()) {
            r.PremiereDiffusion = requete.entier(0);
            r.DerniereDiffusion = requete.entier(1);
        }
    }
    // An odd value opens the campaign list, 2 or more the detailed parts: 1 is the list alone, 2
    // the detail alone, 3 both. A detailed part also needs its own choice in Details.
    m_campagnesOuvert = options % 2 == 1;
    m_historiqueOuvert = options >= 2 && r.Details.Historique;
    m_secondOuvert = options >= 2 && (r.Details.Programmation || r.Details.Periode);
    if (m_campagnesOuvert) {
        // The filter sits inside both subqueries, not in the outer WHERE, so a campaign with no
        // spot in the period is still listed, with 0 broadcasts. The numbered parameters let both
        // copies share the same bounds.
        Requete requete(
            QStringLiteral("SELECT T1.`nom` AS `campagne`, "
                           "(SELECT COUNT(*) FROM `pub_diffusions` AS TH WHERE T1.`id` = TH.`id_campagne`%1) "
                           "AS `diffusions`, "
                           "(SELECT SUM(CASE WHEN TH.`auditeurs` < 0 THEN 0 ELSE TH.`auditeurs` END) "
                           "FROM `pub_diffusions` AS TH WHERE T1.`id` = TH.`id_campagne`%1) AS `auditeurs` "
                           "FROM `pub_campagnes` AS T1 WHERE T1.`id_annonceur` = ?1 "
                           "ORDER BY `diffusions` ASC, `campagne` COLLATE NOCASE ASC")
                .arg(r.Filtre));
        requete.lier(1, r.IdAnnonceur);
        lierPeriode(requete, r);
        while (requete.suivante())
            m_campagnes.push_back({requete.texte(0), requete.entier(1), requete.entier(2)});
    }
    // Runs the detail query with an added condition and order. The present moment is ?4, after the
    // filter's ?2 and ?3, so its number stays the same with or without a period.
    const auto lire = [&](const QString &suite, bool avecMaintenant, std::vector<TLigne> &lignes) {
        Requete requete(QLatin1String(kSelectionDetail) + r.Filtre + suite);
        requete.lier(1, r.IdAnnonceur);
        lierPeriode(requete, r);
        if (avecMaintenant)
            requete.lier(4, maintenant);
        while (requete.suivante())
            lignes.push_back({requete.texte(0), requete.entier(1), requete.entier(2)});
    };
    if (m_secondOuvert && r.Details.Periode) {
        // Without a period the outer join would list campaigns that have no
        // row at all as broadcasts without a date.
        lire(QStringLiteral(" AND TH.`id` IS NOT NULL ORDER BY TH.`date` ASC"), false, m_second);
    } else {
        // Spots before now whose audience is not -2. The comparisons reject NULL, so campaigns
        // without rows drop out here without the extra test the period part needs.
        if (m_historiqueOuvert)
            lire(QStringLiteral(" AND TH.`date` < ?4 AND TH.`auditeurs` > -2 ORDER BY TH.`date` ASC"), true,
                 m_historique);
        // Spots still at -2 and after now. With now at 1000, a row at 900 with 25 listeners goes
        // to the history, one at 1100 with -2 comes here, and one at 900 with -2 appears in
        // neither.
        if (m_secondOuvert)
            lire(QStringLiteral(" AND TH.`date` > ?4 AND TH.`auditeurs` = -2 ORDER BY TH.`date` ASC"), true, m_second);
    }
}

bool TFicheExporterAnnonceur::GenererRapport(const TParametresRapport &p, const TDetailsRapportAnnonceur &details,
                                             const QString &legendeProgrammation)
{
    TRapport &r = Rapport;
    // Report and lists start afresh, since the lists are appended to and a second run on the same
    // object would otherwise add to the first. Filtre must be set before lireDonnees, which puts
    // it in its queries.
    r = TRapport{};
    r.Annonceur = p.Nom;
    PreparerRapport(r, p);
    r.Details = details;
    m_campagnes.clear();
    m_historique.clear();
    m_second.clear();

    try {
        // The self-promotions have no advertiser row to look up: their label stands for a fixed
        // id.
        if (r.Annonceur == LibelleAutopromotion()) {
            r.IdAnnonceur = kIdAutopromotion;
        } else {
            // A name that no longer exists must not fall back on the
            // self-promotions.
            const QVariant id = ValeurUnique(
                QStringLiteral("SELECT `id` FROM `pub_annonceurs` WHERE `nom` = ?1 LIMIT 1"), {r.Annonceur});
            if (!id.isValid())
                return false;
            r.IdAnnonceur = id.toLongLong();
        }
        lireDonnees(p.Options, p.Maintenant);
    } catch (const ErreurBase &e) {
        qCWarning(lcRapportAnnonceur).noquote() << "the advertiser report could not read its rows:" << e.what();
        return false;
    }
    // The old file goes once the rows have been read, so a failed read or an unknown name leaves
    // the earlier report in place. If it cannot be removed, the report stops here.
    SupprimerFichier(p.Chemin);
    if (QFileInfo::exists(p.Chemin))
        return false;
    return MettreEnPage(p, legendeProgrammation);
}

bool TFicheExporterAnnonceur::MettreEnPage(const TParametresRapport &p, const QString &legendeProgrammation)
{
    TRapport &r = Rapport;
    TEtatPdf etat;
    const QString titre = OuvrirRapport(etat, p, r, 617, r.Annonceur,
                                        m_campagnesOuvert ? Texte(616).trimmed() : QString());
    const bool avecPeriode = r.AvecPeriode();

    // --- The campaign list ---
    if (m_campagnesOuvert) {
        const std::vector<qreal> largeurs = {kLargeurNumero, 0, kLargeurValeur, kLargeurValeur};
        if (!m_campagnes.empty())
            DefinirEnteteListe(
                etat, largeurs,
                {QString(), Texte(558).trimmed(), Texte(500), Texte(279).trimmed() + u'|' + Texte(281).trimmed()});
        // Totals are summed from the printed rows: campaigns with 12 and 8 broadcasts give 20 in
        // the closing line.
        r.CumulAuditeurs = 0;
        r.CumulDiffusions = 0;
        int numero = 0;
        for (const TCampagne &c : m_campagnes) {
            r.CumulDiffusions += c.Diffusions;
            r.CumulAuditeurs += c.Auditeurs;
            ImprimerLigneListe(etat, largeurs,
                               {QString::number(++numero), c.Nom, QString::number(c.Diffusions), nc(c.Auditeurs)},
                               true);
        }
        // The column header is withdrawn before the total line, so neither that line nor the parts
        // after it carry the list's header onto a new page.
        etat.RetirerEntete();
        ImprimerLigneListe(etat, largeurs,
                           {QString(), Texte(158).trimmed(), QString::number(r.CumulDiffusions), nc(r.CumulAuditeurs)},
                           false, true);
    }

    // The first detailed part starts a new page when asked and it has rows.
    bool sautAFaire = p.Saut && m_campagnesOuvert;
    // The first part to call this uses up the page break, even when it has no rows; a later part
    // then follows on the same page.
    const auto sauter = [&](bool lignes) {
        if (sautAFaire && lignes)
            etat.NouvellePage();
        sautAFaire = false;
    };

    // --- The history part ---
    if (m_historiqueOuvert) {
        sauter(!m_historique.empty());
        imprimerTitrePartie(
            etat, m_historique.empty() ? Texte(618).trimmed() : Texte(kTexteHistorique) + QStringLiteral(" :"));
        std::vector<TLigneChronologique> lignes;
        if (avecPeriode)
            for (const TLigne &l : m_historique)
                lignes.push_back(
                    {l.Campagne, l.Date, l.Auditeurs < 0 ? Texte(506).trimmed() : QString::number(l.Auditeurs)});
        ImprimerChronologie(etat, Texte(558).trimmed(), lignes, true);
    }

    // --- The programme or period part ---
    if (m_secondOuvert) {
        sauter(!m_second.empty());
        QString texte;
        if (avecPeriode)
            texte = r.Details.Periode ? Texte(284).trimmed() : legendeProgrammation;
        else
            texte = r.Details.Periode ? Texte(620).trimmed() : Texte(619).trimmed();
        imprimerTitrePartie(etat, texte);
        std::vector<TLigneChronologique> lignes;
        if (avecPeriode)
            for (const TLigne &l : m_second) {
                // The date is tested before the audience: a spot after now gets text 505 whatever
                // its audience, a past one at -1 or -2 gets text 506, and a past one at 0 or more
                // shows its number.
                QString auditeurs;
                if (l.Date > p.Maintenant)
                    auditeurs = Texte(505).trimmed();
                else if (l.Auditeurs < 0)
                    auditeurs = Texte(506).trimmed();
                else
                    auditeurs = QString::number(l.Auditeurs);
                lignes.push_back({l.Campagne, l.Date, auditeurs});
            }
        ImprimerChronologie(etat, Texte(558).trimmed(), lignes, !r.Details.Programmation);
    }

    return FermerRapport(etat, p, r, titre, r.Annonceur);
}

// --- The tab's core -----------------------------------------------------------------------

TClesConfiguration ClesConfigurationRapportAnnonceur(TReglagesRapportAnnonceur &r)
{
    // With the default values, the choices give the history and programme parts in detail, and no
    // period part.
    TClesConfiguration cles;
    cles.push_back(CleMomentRapport(QStringLiteral("Publicités rapport Annonceur Début"), r.Debut));
    cles.push_back(CleMomentRapport(QStringLiteral("Publicités rapport Annonceur Fin"), r.Fin));
    cles.push_back(CleBooleenne(QStringLiteral("Publicités rapport Annonceur par période"), r.Choix.ParPeriode, false));
    cles.push_back(CleBooleenne(QStringLiteral("Publicités rapport Annonceur Historique"), r.Choix.Historique, true));
    cles.push_back(
        CleBooleenne(QStringLiteral("Publicités rapport Annonceur Programmation"), r.Choix.Programmation, true));
    cles.push_back(CleBooleenne(QStringLiteral("Publicités rapport Annonceur Global"), r.Choix.Global, true));
    cles.push_back(CleBooleenne(QStringLiteral("Publicités rapport Annonceur Detail"), r.Choix.Detail, true));
    cles.push_back(CleBooleenne(QStringLiteral("Publicités rapport Annonceur Saut"), r.Saut, false));
    cles.push_back(CleTexte(QStringLiteral("Publicités rapport Annonceur Commentaire"), r.Commentaire, {}, false,
                            kLongueurCommentaireRapport));
    cles.push_back(CleTexte(QStringLiteral("Publicités rapport Annonceur"), r.Annonceur));
    return cles;
}

TRapportAnnonceur::TRapportAnnonceur()
    : RechercheAnnonceurs(kRechercheAnnonceurs)
{
    // The label is fetched when the search asks for it, not when this object is built.
    RechercheAnnonceurs.Autopromotion = [] { return LibelleAutopromotion(); };
}

bool TRapportAnnonceur::Generer(TParametresRapport p, const TDetailsRapportAnnonceur &details,
                                const QString &legendeProgrammation)
{
    p.Options = -std::abs(p.Options);
    // The job captures its choices by value and creates its own report object, so it shares no
    // lists with the main thread or with another run.
    auto rapport = [details, legendeProgrammation](const TParametresRapport &parametres) {
        TFicheExporterAnnonceur fiche;
        return fiche.GenererRapport(parametres, details, legendeProgrammation);
    };
    const QString chemin = p.Chemin;
    // True means that the worker started, not that the report succeeded: the outcome arrives later
    // with RapportTermine, along with the path kept for it.
    return DemarrerThread(ThreadRapportAnnonceur, p, rapport,
                          [this, chemin](bool resultat) { emit RapportTermine(resultat, chemin); })
        != nullptr;
}

bool TRapportAnnonceur::Occupe() const
{
    // The slot may be empty, so it is tested before the worker is asked.
    return ThreadRapportAnnonceur && ThreadRapportAnnonceur->EnCours();
}

} // namespace ondi
