/*
 * Starts downloads at their planned minute, retries a failed automatic start once and reports
 * through the Journal and EtatChange signals. Charger copies the rows of m_liste into items of
 * m_moteur, which then hold the working data until Enregistrer copies them back.
 * HorlogeTelechargementsTimer has to run at least once a minute: it puts each item to Echu and
 * hands those due to lancer. The engine's signals come back through the connections made in the
 * constructor, where failures go to echec. Etat steers all this: 1 is a failure that may be
 * retried, 3 a running transfer.
 */
#include "media/scheduled_downloads.h"

#include "foundation/dates.h"
#include "foundation/files.h"
#include "foundation/texts.h"
#include "foundation/urls.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace ondi {

namespace {

constexpr int kTexteLongueurDepassee = 1078;
constexpr int kTexteDisquePlein = 1079;

// Items without a row yet run under ids no row has.
int IdMoteur(TIndyDownloads &moteur, qint64 idLigne)
{
    // Negative ids keep new items apart from rows, whose ids are positive: if ProchainId returns
    // 5, the item runs as -1005.
    return idLigne > 0 ? int(idLigne) : -1000 - moteur.ProchainId();
}

} // namespace

TIndyDownloadableFileAdvanced::TIndyDownloadableFileAdvanced(TIndyDownloads &moteur, const TTelechargement &ligne)
    : TIndyDownloadableFile(moteur, ligne.ModeleURL, ligne.Login, ligne.Passe, ligne.Cible(),
                            IdMoteur(moteur, ligne.Id), ligne.Debit, ligne.Tentatives, ligne.Redirections,
                            ligne.DelaiLectureMs, ligne.SupprimerAvant, ligne.Passif)
    , Ligne(ligne)
{
}

QString NomFichierTelechargement(const QString &modeleURL, const QString &modeleNom, const QDateTime &maintenant)
{
    QString modele = modeleNom.trimmed();
    // A blank pattern falls back on the address's last part: "dossier/news.mp3" gives "news.mp3".
    // Without a slash lastIndexOf returns -1, so the whole text is taken.
    if (modele.isEmpty())
        modele = modeleURL.mid(modeleURL.lastIndexOf(u'/') + 1);
    return NomFichierDepuisModele(modele, true, QString(), maintenant);
}

bool MemeMinute(qint64 a, qint64 b)
{
    // Zero stands for "never started" and matches nothing. Times 60 and 119 share minute 1, while
    // 120 falls in minute 2.
    return a > 0 && b > 0 && a / 60 == b / 60;
}

QString URLSansIdentifiants(const QString &url)
{
    // Drops a "user:password@" part right after the scheme, so that logs and alerts do not show
    // it. The match cannot cross a slash, so an @ further along the path is kept.
    static const QRegularExpression identifiants(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*://)[^/@]*@"));
    QString resultat = url;
    return resultat.replace(identifiants, QStringLiteral("\\1"));
}

TTelechargementsPlanifies::TTelechargementsPlanifies(TListe<TTelechargement> &liste, QObject *parent)
    : QObject(parent)
    , Maintenant(&MaintenantUnixLocale)
    , m_liste(liste)
{
    // The downcasts in these handlers hold because Charger and Ajouter put only
    // TIndyDownloadableFileAdvanced items into m_moteur.
    const auto etat = [this](TIndyDownloadableFile *e) {
        emit EtatChange(static_cast<TIndyDownloadableFileAdvanced *>(e));
    };
    connect(&m_moteur, &TIndyDownloads::OnBeginWork, this, etat);
    connect(&m_moteur, &TIndyDownloads::OnWork, this, etat);
    connect(&m_moteur, &TIndyDownloads::OnEndWork, this, etat);
    connect(&m_moteur, &TIndyDownloads::OnSucceeded, this, [this](TIndyDownloadableFile *element) {
        auto &e = *static_cast<TIndyDownloadableFileAdvanced *>(element);
        const QFileInfo cible(e.Fichier);
        if (cible.exists() && cible.size() > 0) {
            journal(133, cible.fileName(), e);
            emit EtatChange(&e);
        } else {
            // An empty target is no download.
            e.Etat = 1;
            echec(e);
        }
    });
    connect(&m_moteur, &TIndyDownloads::OnFailed, this,
            [this](TIndyDownloadableFile *e) { echec(*static_cast<TIndyDownloadableFileAdvanced *>(e)); });
    connect(&m_moteur, &TIndyDownloads::OnSuspended, this, [this](TIndyDownloadableFile *element) {
        auto &e = *static_cast<TIndyDownloadableFileAdvanced *>(element);
        journal(136, QFileInfo(e.Fichier).fileName(), e);
    });
}

TTelechargementsPlanifies::~TTelechargementsPlanifies()
{
    Liberer();
}

qint64 TTelechargementsPlanifies::maintenant() const
{
    return Maintenant ? Maintenant() : MaintenantUnixLocale();
}

void TTelechargementsPlanifies::Charger()
{
    // Emptying the engine first avoids duplicates, but it also invalidates item pointers obtained
    // earlier.
    m_moteur.Vider();
    for (const TTelechargement &ligne : m_liste.elements)
        m_moteur.Ajouter(std::make_unique<TIndyDownloadableFileAdvanced>(m_moteur, ligne));
}

bool TTelechargementsPlanifies::Enregistrer()
{
    // The list is rebuilt in engine order, and the loop after the save relies on that order to
    // match each row id to its item by index.
    m_liste.elements.clear();
    for (int i = 0; i < Nombre(); ++i)
        m_liste.elements.append(Element(i)->Ligne);
    const bool ok = EnregistrerListe(kListeTelechargements);
    for (int i = 0; i < Nombre() && i < m_liste.elements.size(); ++i) {
        TIndyDownloadableFileAdvanced &e = *Element(i);
        // A new row's Id is not positive before the save. An item running now takes its new engine
        // id at a later save, once it has left state 3.
        const qint64 id = m_liste.elements.at(i).Id;
        e.Ligne.Id = id;
        // A running item keeps the id its worker reports under.
        if (id > 0 && e.Etat != 3)
            e.Id = int(id);
    }
    return ok;
}

TIndyDownloadableFileAdvanced *TTelechargementsPlanifies::Element(int index) const
{
    return static_cast<TIndyDownloadableFileAdvanced *>(m_moteur.Element(index));
}

QString TTelechargementsPlanifies::Chemin(const TIndyDownloadableFileAdvanced &e, qint64 maintenant) const
{
    return e.Ligne.Repertoire
        + NomFichierTelechargement(e.Ligne.ModeleURL, e.Ligne.NomFichier, DateHeureDepuisUnixLocale(maintenant));
}

bool TTelechargementsPlanifies::Echu(const TTelechargement &ligne, quint8 etat, qint64 maintenant, int ecartMinutes)
{
    switch (etat) {
    case 0:
    case 2: {
        // The clock can tick several times within the planned minute; without this test a short
        // download that had already ended would start again.
        if (MemeMinute(ligne.DernierDepart, maintenant))
            return false;
        // Heure counts minutes from midnight: at 08:30:59, 30659 seconds divided by 60 give 510,
        // the value for 08:30. The match is exact, so a minute missed is not caught up.
        if ((maintenant - DebutJour(maintenant)) / 60 != ligne.Heure)
            return false;
        // JourSemaine counts from 1 and the array from 0.
        if (!ligne.Jours.at(size_t(JourSemaine(maintenant) - 1)))
            return false;
        if (!ligne.Periode)
            return true;
        // Both ends of the period are included.
        const int jour = NumeroJour(DateHeureDepuisUnixLocale(maintenant).date());
        return jour >= ligne.PremierJour && jour <= ligne.DernierJour;
    }
    case 1:
        // The retry looks only at the time since the failure, not at the weekday or period. With a
        // gap of 10 minutes it is due 600 seconds after DateEchec.
        return maintenant - ligne.DateEchec >= qint64(ecartMinutes) * 60;
    default:
        return false;
    }
}

void TTelechargementsPlanifies::HorlogeTelechargementsTimer(qint64 maintenant)
{
    for (int i = 0; i < Nombre(); ++i) {
        try {
            TIndyDownloadableFileAdvanced &e = *Element(i);
            // The path is worked out at each tick because the name pattern can depend on the
            // current time.
            const QString chemin = Chemin(e, maintenant);
            // ftps and sftp addresses are left out here: they run by hand.
            if (!CheminFichierValide(chemin) || !URLValideProtocole(e.Ligne.ModeleURL) || !e.Ligne.Actif)
                continue;
            if (Echu(e.Ligne, e.Etat, maintenant, EcartTelechargements))
                lancer(e, chemin, maintenant, false);
        } catch (const std::exception &) {
            // One item's trouble does not hold up the others.
        }
    }
}

void TTelechargementsPlanifies::lancer(TIndyDownloadableFileAdvanced &e, const QString &chemin, qint64 maintenant,
                                       bool manuel)
{
    e.Ligne.Manuel = manuel;
    // Expanded at each start, so a pattern holding a date follows the day. The pattern itself
    // stays untouched in Ligne.
    e.URLEtendue = NomFichierDepuisModele(e.Ligne.ModeleURL, true, QString(), DateHeureDepuisUnixLocale(maintenant));
    e.URL = e.URLEtendue;
    // Read before Demarrer changes the state. An automatic start from state 1 is the one retry,
    // and echec gives up if it fails too. A manual start clears the mark.
    e.Ligne.Relance = !manuel && e.Etat == 1;
    e.Fichier = chemin;
    // The settings are copied again from Ligne so that edits made since the last start take
    // effect.
    e.Login = e.Ligne.Login;
    e.Passe = e.Ligne.Passe;
    e.Debit = std::max(e.Ligne.Debit, 0);
    e.SupprimerAvant = e.Ligne.SupprimerAvant;
    e.Passif = e.Ligne.Passif;
    // Set before Demarrer: Echu uses it to avoid a second start in the same minute, and echec puts
    // it in the alert.
    e.Ligne.DernierDepart = maintenant;
    e.Demarrer();
    if (!manuel)
        emit Journal(QString());
    journal(132, QFileInfo(chemin).fileName(), e);
    emit EtatChange(&e);
}

// A first automatic failure only notes the time, which lets Echu retry it after
// EcartTelechargements minutes. A failed retry or manual start is final: the item is cancelled and
// the alert raised.
void TTelechargementsPlanifies::echec(TIndyDownloadableFileAdvanced &e)
{
    const QString nom = QFileInfo(e.Fichier).fileName();
    // A transfer cut at one of its bounds says which.
    if (e.Motif == ArretLongueurDepassee)
        journal(kTexteLongueurDepassee, nom, e);
    else if (e.Motif == ArretDisquePlein)
        journal(kTexteDisquePlein, nom, e);
    journal(134, nom, e);
    if (e.Ligne.Relance || e.Ligne.Manuel) {
        journal(136, nom, e);
        e.Ligne.DateEchec = 0;
        e.Annuler();
        // Alerte is read only when this hook is set, so whoever sets the hook must also provide
        // Alerte.
        if (DeclencherAlerte)
            DeclencherAlerte(Alerte->Fenetre, Alerte->Url, false,
                             {{QStringLiteral("date"), QString::number(UnixLocaleVersUTC(e.Ligne.DernierDepart))},
                              {QStringLiteral("fichier"), URLSansIdentifiants(e.URL)}},
                             kAlerteTelechargements, Alerte->Adresse);
    } else {
        e.Ligne.DateEchec = maintenant();
        emit Journal(Texte(135).replace(u'%', nom).replace(u'*', QString::number(EcartTelechargements)) + " ("
                     + URLSansIdentifiants(e.URLEtendue) + ')');
    }
    emit EtatChange(&e);
}

void TTelechargementsPlanifies::journal(int texte, const QString &nom, const TIndyDownloadableFileAdvanced &e)
{
    emit Journal(Texte(texte).replace(u'%', nom) + " (" + URLSansIdentifiants(e.URLEtendue) + ')');
}

void TTelechargementsPlanifies::TesterOuStopper(int index)
{
    if (index < 0 || index >= Nombre())
        return;
    TIndyDownloadableFileAdvanced &e = *Element(index);
    // One reading of the clock serves both the path and the start, so they cannot fall on
    // different dates.
    const qint64 t = maintenant();
    const QString chemin = Chemin(e, t);
    // Actif and the address's protocol are not checked here, so an inactive item can be tried by
    // hand.
    if (e.Etat != 3 && CheminFichierValide(chemin)) {
        lancer(e, chemin, t, true);
        return;
    }
    // A stop, or a start that has nowhere to go.
    e.Annuler();
    QString nom = QFileInfo(chemin).fileName().trimmed();
    if (nom.isEmpty())
        nom = QStringLiteral("(?)");
    journal(136, nom, e);
    emit EtatChange(&e);
}

TIndyDownloadableFileAdvanced *TTelechargementsPlanifies::Ajouter(const TTelechargement &ligne)
{
    TTelechargement nouvelle = ligne;
    // Any id that is not positive marks an item without a row; Enregistrer replaces it after the
    // save.
    nouvelle.Id = -2;
    // A copied start or failure time would otherwise affect when Echu finds the new item due.
    nouvelle.DernierDepart = nouvelle.DateEchec = 0;
    nouvelle.Manuel = nouvelle.Relance = false;
    nouvelle.Tentatives = 2;
    nouvelle.Redirections = 2;
    nouvelle.DelaiLectureMs = 5000;
    return static_cast<TIndyDownloadableFileAdvanced *>(
        m_moteur.Ajouter(std::make_unique<TIndyDownloadableFileAdvanced>(m_moteur, nouvelle)));
}

TIndyDownloadableFileAdvanced *TTelechargementsPlanifies::Dupliquer(int index)
{
    // The maximum is checked here and not in Ajouter, so other callers of Ajouter have to check it
    // themselves.
    if (index < 0 || index >= Nombre() || Nombre() >= MaxTelechargements())
        return nullptr;
    TTelechargement copie = Element(index)->Ligne;
    // An active copy would come due in the same minute as its source and write to the same path.
    copie.Actif = false;
    return Ajouter(copie);
}

void TTelechargementsPlanifies::Supprimer(int index)
{
    // Only the engine's item goes; m_liste keeps the row until Enregistrer rebuilds it.
    m_moteur.Supprimer(index);
}

void TTelechargementsPlanifies::AnnulerEchec(TIndyDownloadableFileAdvanced &e)
{
    e.Annuler();
    emit Journal(Texte(136).replace(u'%', URLSansIdentifiants(e.URLEtendue)));
}

bool TTelechargementsPlanifies::TelechargementEnCours() const
{
    for (int i = 0; i < Nombre(); ++i)
        if (Element(i)->Etat == 3)
            return true;
    return false;
}

// Items in state 1 are left alone, so the timer can still retry them afterwards.
void TTelechargementsPlanifies::ArreterTelechargements()
{
    for (int i = 0; i < Nombre(); ++i)
        if (Element(i)->Etat == 3)
            Element(i)->Annuler();
}

void TTelechargementsPlanifies::Liberer()
{
    // m_liste is not touched, so Charger can fill the engine again from it.
    m_moteur.Vider();
}

} // namespace ondi
