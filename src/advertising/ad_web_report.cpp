/*
 * Sends the advertisers, their campaigns and the aired or planned spots to a web script, and keeps
 * track in pub_diffusions of what was sent. The column transmis carries that state: 0 is due, -1
 * is claimed by the current send, 1 is sent. EnvoyerRapportPublicitesWeb copies the settings and
 * starts a worker, which claims and reads the rows in one transaction, builds and archives the
 * XML, posts it and has the reply judged. Only a good reply turns the claimed rows into sent ones;
 * otherwise they stay at -1 until the next claim makes them due again.
 */
#include "advertising/ad_web_report.h"

#include "advertising/ad_lists.h"

#include "foundation/checksums.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/http.h"
#include "foundation/lists.h"
#include "foundation/texts.h"
#include "foundation/urls.h"
#include "foundation/xml.h"
#include "foundation/xml_envelope.h"
#include "titling/custom_messages.h"

#include <QHash>
#include <QPointer>
#include <QTimeZone>

#include <algorithm>
#include <exception>
#include <tuple>

namespace ondi {

namespace {

// The script answers one id and a "|" per advertiser sent, or a code: room
// for tens of thousands of advertisers.
constexpr qint64 kTailleReponseRapportWebMax = 256 * 1024;

// The rows an incremental send carries besides the due ones: the coming
// breaks change until they air, and the script drops every planned entry
// it holds before it stores a send.
const QString kFiltreIncremental = QStringLiteral(" AND (transmis=0 OR date>=?)");

// A text element exactly as stored: the writer escapes it, nothing else.
TXMLTag *ajouterTexte(TXMLDocument &d, TXMLTag *parent, const char *nom, const QString &texte)
{
    return d.AjouterBalise(parent, QString::fromLatin1(nom), texte);
}

} // namespace

// --- The document ---------------------------------------------------------------

namespace {

// Reads three tables one after the other and joins them in memory through hashes of pointers into
// the lists. Each hash is filled only when the list it points into has stopped growing, since an
// append may move the elements. Only rows at -1 are read, so MarquerDiffusionsEnvoi has to come
// first.
TDonneesRapportWeb lireSansOrdre()
{
    TDonneesRapportWeb donnees;
    QHash<qint64, TCampagneRapportWeb *> campagnesParId;
    Requete annonceurs(QStringLiteral("SELECT id, nom, login, passe, actif FROM pub_annonceurs ORDER BY id"));
    while (annonceurs.suivante()) {
        TAnnonceurRapportWeb a;
        a.Id = annonceurs.entier(0);
        a.Nom = annonceurs.texte(1);
        a.Login = annonceurs.texte(2);
        a.Passe = annonceurs.texte(3);
        a.Actif = annonceurs.entier(4);
        donnees.append(std::move(a));
    }
    // Every campaign in one read, in the order of each advertiser's list;
    // a campaign whose advertiser is gone is not reported.
    QHash<qint64, TAnnonceurRapportWeb *> annonceursParId;
    for (TAnnonceurRapportWeb &a : donnees)
        annonceursParId.insert(a.Id, &a);
    Requete campagnes(QStringLiteral("SELECT id, nom, periode_debut, periode_fin, actif, id_annonceur "
                                     "FROM pub_campagnes ORDER BY id"));
    while (campagnes.suivante()) {
        // An id missing from the hash gives a null pointer, which is how a campaign without its
        // advertiser is found.
        TAnnonceurRapportWeb *a = annonceursParId.value(campagnes.entier(5));
        if (!a)
            continue;
        TCampagneRapportWeb c;
        c.Id = campagnes.entier(0);
        c.Nom = campagnes.texte(1);
        c.Debut = campagnes.entier(2);
        c.Fin = campagnes.entier(3);
        c.Actif = campagnes.entier(4);
        a->Campagnes.append(std::move(c));
    }
    // The lists are complete: the pointers into them hold.
    for (TAnnonceurRapportWeb &a : donnees)
        for (TCampagneRapportWeb &c : a.Campagnes)
            campagnesParId.insert(c.Id, &c);
    // Read in the table's order: the sort is left to OrdonnerDiffusions, so
    // that a claiming transaction can do it after its commit.
    Requete diffusions(QStringLiteral("SELECT id_campagne, date, rang, auditeurs FROM pub_diffusions "
                                      "WHERE transmis=-1"));
    while (diffusions.suivante()) {
        // Null when the campaign was deleted or was left out above; its rows are then dropped from
        // the report.
        TCampagneRapportWeb *campagne = campagnesParId.value(diffusions.entier(0));
        if (campagne)
            campagne->Diffusions.append({diffusions.entier(1), diffusions.entier(2), diffusions.entier(3)});
    }
    return donnees;
}

} // namespace

// Sorts each campaign's entries by time, then by position in the break. The sort is stable, so
// entries equal in both keep the order in which they were read.
void OrdonnerDiffusions(TDonneesRapportWeb &donnees)
{
    for (TAnnonceurRapportWeb &a : donnees)
        for (TCampagneRapportWeb &c : a.Campagnes)
            std::stable_sort(c.Diffusions.begin(), c.Diffusions.end(),
                             [](const TEntreeRapportWeb &x, const TEntreeRapportWeb &y) {
                                 return std::tie(x.Date, x.Rang) < std::tie(y.Date, y.Rang);
                             });
}

TDonneesRapportWeb LireDonneesRapportWeb()
{
    TDonneesRapportWeb donnees = lireSansOrdre();
    OrdonnerDiffusions(donnees);
    return donnees;
}

// Returns the number of advertisers written, or 0 when the envelope cannot be made. That count
// later decides whether an empty reply is acceptable. An advertiser without campaigns is still
// written and counted.
int ConstruireDocumentAnnonceurs(TXMLDocument &d, const TDonneesRapportWeb &donnees, qint64 maintenant,
                                 const QString &version)
{
    TXMLTag *racine = version.isEmpty() ? CreerEnveloppe(d) : CreerEnveloppe(d, version);
    if (!racine)
        return 0;
    AjouterTimestamp(d, racine, maintenant);
    int nombre = 0;
    for (const TAnnonceurRapportWeb &a : donnees) {
        TXMLTag *advertiser = d.AjouterBalise(racine, QStringLiteral("advertiser"));
        advertiser->AjouterAttribut(QStringLiteral("id"), QString::number(a.Id));
        ajouterTexte(d, advertiser, "name", a.Nom);
        ajouterTexte(d, advertiser, "login", a.Login);
        // The stored form is first decoded with DechiffrerPasseListe, then sent as an MD5 digest
        // in lower-case hexadecimal. The script's side has to compare against that same form.
        ajouterTexte(d, advertiser, "passwd", CalculerMD5(DechiffrerPasseListe(a.Passe)).toLower());
        // The sign is dropped, so a flag stored as -1 goes out as 1.
        AjouterElement(d, advertiser, "state", qAbs(a.Actif));
        ++nombre;

        for (const TCampagneRapportWeb &c : a.Campagnes) {
            TXMLTag *campaign = d.AjouterBalise(advertiser, QStringLiteral("campaign"));
            campaign->AjouterAttribut(QStringLiteral("id"), QString::number(c.Id));
            ajouterTexte(d, campaign, "name", c.Nom);
            // The database holds local times while the document carries UTC, so each date is
            // converted on its way out.
            AjouterElement(d, campaign, "start", UnixLocaleVersUTC(c.Debut));
            AjouterElement(d, campaign, "end", UnixLocaleVersUTC(c.Fin));
            AjouterElement(d, campaign, "state", qAbs(c.Actif));
            // A campaign with nothing claimed is still described, but without a playlist element.
            if (c.Diffusions.isEmpty())
                continue;
            TXMLTag *playlist = d.AjouterBalise(campaign, QStringLiteral("playlist"));
            for (const TEntreeRapportWeb &e : c.Diffusions) {
                TXMLTag *entry = d.AjouterBalise(playlist, QStringLiteral("entry"));
                AjouterElement(d, entry, "timestamp", UnixLocaleVersUTC(e.Date));
                AjouterElement(d, entry, "position", e.Rang);
                AjouterElement(d, entry, "listeners", e.Auditeurs);
            }
        }
    }
    MettreEnForme(racine);
    return nombre;
}

// Claims the rows of the next send. Those left at -1 by a send that was not confirmed first go
// back to 0, so they are due again. A full send then takes every row. An incremental one takes the
// due rows and those from maintenant on, so a row at 1 that has aired stays out. Rows of deleted
// campaigns are never claimed, which matches what lireSansOrdre can report.
void MarquerDiffusionsEnvoi(bool complet, qint64 maintenant)
{
    Executer(QStringLiteral("UPDATE pub_diffusions SET transmis=0 WHERE transmis=-1"));
    const QString campagnes = QStringLiteral(" AND id_campagne IN (SELECT id AS id_campagne FROM pub_campagnes)");
    // The constant condition lets each optional filter begin with AND. Only the incremental filter
    // has a placeholder, so only that call binds a value.
    if (complet)
        Executer(QStringLiteral("UPDATE pub_diffusions SET transmis=-1 WHERE 1") + campagnes);
    else
        Executer(QStringLiteral("UPDATE pub_diffusions SET transmis=-1 WHERE 1") + kFiltreIncremental + campagnes,
                 {maintenant});
}

// Confirms every claimed row at once, so it must run before another claim resets them.
void ValiderDiffusionsEnvoyees()
{
    Executer(QStringLiteral("UPDATE pub_diffusions SET transmis=1 WHERE transmis=-1"));
}

// Marking and reading share one transaction, so the rows read are exactly those marked. When an
// error occurs or the commit fails, donnees is emptied and false returned, so no caller can send
// rows that were not claimed.
bool ReclamerDonneesRapportWeb(bool complet, qint64 maintenant, TDonneesRapportWeb &donnees)
{
    try {
        Transaction transaction;
        MarquerDiffusionsEnvoi(complet, maintenant);
        donnees = lireSansOrdre();
        if (transaction.valider()) {
            // Sorted once the other threads have the connection back.
            OrdonnerDiffusions(donnees);
            return true;
        }
    } catch (const std::exception &) {
        // Rolled back: nothing was claimed.
    }
    donnees.clear();
    return false;
}

TDocumentRapportWeb PreparerRapportPublicitesWeb(bool complet, qint64 maintenant, const QString &version)
{
    TDocumentRapportWeb resultat;
    TDonneesRapportWeb donnees;
    // Nothing claimed: the rows stay due and the empty archive is refused
    // by the script.
    if (!ReclamerDonneesRapportWeb(complet, maintenant, donnees))
        return resultat;
    TXMLDocument document;
    resultat.Annonceurs = ConstruireDocumentAnnonceurs(document, donnees, maintenant, version);
    // A failed archive leaves no bytes but keeps the advertiser count. An empty reply to such a
    // send is then judged a failure when that count is above 0.
    if (!ArchiverDocumentXML(document, QStringLiteral("advertisers.xml"), resultat.Archive))
        resultat.Archive.clear();
    return resultat;
}

// --- The reply ------------------------------------------------------------------

namespace {

// A part of the reply as a whole decimal integer; 0 when it is anything else.
qint64 NombreReponse(const QString &partie)
{
    // Spaces around the number are accepted, anything else is not: " 12 " gives 12, while "12a"
    // and a piece of HTML give 0. The caller treats 0 as unexpected text.
    bool ok = false;
    const qint64 valeur = partie.trimmed().toLongLong(&ok, 10);
    return ok ? valeur : 0;
}

} // namespace

// Judges the script's reply and collects the lines for the journal. The reply "3|7|-2" looks up
// advertisers 3 and 7 for their lines, then fails on the code. One bad part is enough to fail the
// whole send, and no later part makes up for it.
TBilanRapportWeb TraiterReponseRapportWeb(const QString &reponse, int annonceurs, const QString &url)
{
    TBilanRapportWeb bilan;
    // "*" is what the worker puts in place of a reply when the post failed or was not made. An
    // empty reply is normal only when no advertiser was sent, as the script then has no id to
    // return.
    const bool utilisable = reponse != QStringLiteral("*") && (!reponse.isEmpty() || annonceurs == 0);
    if (!utilisable) {
        bilan.Lignes << Texte(630) + u'.';
        bilan.Reussi = false;
        return bilan;
    }
    // Empty parts are skipped, so the separator after the last id does not count as an unknown
    // answer.
    const QStringList parties = reponse.split(u'|', Qt::SkipEmptyParts);
    for (const QString &partie : parties) {
        const qint64 id = NombreReponse(partie);
        if (id >= 1) {
            try {
                Requete r(QStringLiteral("SELECT nom FROM pub_annonceurs WHERE id=?"));
                r.lier(1, id);
                // An advertiser deleted in the meantime has no name to show; its line is left out
                // and the send still counts as good.
                if (r.suivante())
                    bilan.Lignes << Texte(629).replace(QStringLiteral("%s"), r.texte(0));
            } catch (const std::exception &) {
                // The name is only for the journal: the script stored the data.
            }
        } else if (id == -1) {
            bilan.Lignes << Texte(320) + u'.';
            bilan.Reussi = false;
        } else if (id == -2) {
            bilan.Lignes << Texte(628);
            bilan.Reussi = false;
        } else if (id == -3) {
            bilan.Lignes << Texte(151).replace(u'%', url);
            bilan.Reussi = false;
        } else {
            // Unknown text, such as an error page, is cut to 512 characters and put on one line so
            // that it fits in a journal entry.
            QString extrait = partie.left(512);
            extrait.remove(u'\n');
            extrait.replace(u'\r', u' ');
            bilan.Lignes << Texte(630) + QStringLiteral(" : ") + extrait;
            bilan.Reussi = false;
        }
    }
    return bilan;
}

// --- The advertiser editor ----------------------------------------------------------

bool LoginDejaUtilise(const QList<TAnnonceur> &annonceurs, int indexAffiche, const QString &login)
{
    // Logins are compared without outer spaces and without regard to case, so "Shop " and "shop"
    // clash. An empty login never clashes, which lets several advertisers go without one.
    const QString cherche = login.trimmed();
    if (cherche.isEmpty())
        return false;
    for (int i = 0; i < annonceurs.size(); ++i) {
        // The advertiser being edited would otherwise clash with its own stored login.
        if (i == indexAffiche)
            continue;
        const QString autre = annonceurs.at(i).Login.trimmed();
        if (!autre.isEmpty() && autre.compare(cherche, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// --- The companion script ----------------------------------------------------------

TDemandeScript DemandeScriptPublicites(const QString &cle, const QString &url, const QString &fuseau)
{
    // The same pattern gives both the text to look for and its replacement. Filled with nothing it
    // is the line with empty quotes, which the script must hold character for character; filled
    // with Europe/Paris it is the line put in its place.
    const QString reglageFuseau = QStringLiteral("$ondi_fuseau_horaire = '%1';");
    return {.Ressource = QStringLiteral("PHPPUBLICITES"),
            .Recherche = QStringLiteral("***"),
            .Remplacement = EchapperChainePHP(CalculerMD5(cle).toLower()),
            .AutresRemplacements = {{reglageFuseau.arg(QString()), reglageFuseau.arg(EchapperChainePHP(fuseau))}},
            .NomPropose = QStringLiteral("phppublicites.php"),
            .Url = url.trimmed()};
}

QString FuseauStation()
{
    // Qt gives the IANA name of the zone, the form that PHP uses as well.
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

// --- The worker -----------------------------------------------------------------

TThreadRapportPubliciteEnvoi::TThreadRapportPubliciteEnvoi(TParametresRapportWeb parametres, QObject *parent)
    : TThreadTravail(parent)
    , m_parametres(std::move(parametres))
{
}

// Runs on the worker thread: prepares the archive, posts it, has the reply judged, then confirms
// the rows. Each failure of the post is turned into the reply "*", so judging the reply is the one
// place that decides on success.
void TThreadRapportPubliciteEnvoi::Executer()
{
    const TParametresRapportWeb &p = m_parametres;
    const TDocumentRapportWeb document = PreparerRapportPublicitesWeb(p.Complet, p.Maintenant, p.Version);
    m_annonceurs = document.Annonceurs;

    // Set before the stop test, so a send stopped during the preparation is reported as failed and
    // not as an empty reply.
    QString reponse = QStringLiteral("*");
    if (!Termine()) {
        try {
            TIdMultiPartFormDataStreamEx formulaire;
            formulaire.AddFormField(QStringLiteral("key"), p.Cle);
            formulaire.AddFormField(QStringLiteral("complete"), p.Complet ? QStringLiteral("1") : QStringLiteral("0"));
            formulaire.AddFormFieldStream(QStringLiteral("advertisers"), QStringLiteral("advertisers.zip"),
                                          document.Archive, QStringLiteral("application/zip"));
            TIDHttp http;
            http.ReadTimeout = 5000;
            http.HandleRedirects = false;
            // The archive's size sets the time the post may take.
            http.TailleMaximale = kTailleReponseRapportWebMax;
            // Set after the form is complete, because the limit depends on its total size.
            http.DelaiMaximal = DelaiMaximalEnvoi(formulaire.Size(), kDelaiBaseEnvoiFichierMs);
            reponse = QString::fromUtf8(http.Post(p.URL.trimmed(), formulaire));
        } catch (const std::exception &) {
            reponse = QStringLiteral("*");
        }
    }
    m_reponse = reponse;

    bool reussi = true;
    // Lowered before the reply is handled, so code that reacts to the handler's EtatChange finds
    // the flag already down.
    m_enCours.storeRelease(0);
    if (p.Traiter) {
        const auto traiter = p.Traiter;
        const int annonceurs = m_annonceurs;
        // The call works on local variables by reference and its result is read right after, so
        // Synchroniser must not return before the handler has finished.
        Synchroniser([&] { reussi = traiter(reponse, annonceurs); });
    } else {
        // Without a handler the reply is judged on the worker itself and the journal lines are
        // dropped.
        reussi = TraiterReponseRapportWeb(reponse, m_annonceurs, p.URL.trimmed()).Reussi;
    }
    m_reussi.storeRelease(reussi ? 1 : 0);

    // A stopped send is not confirmed even though reussi starts out true. Rows that are not
    // confirmed stay at -1 and are made due again by the next claim, so they go out once more
    // instead of being lost.
    if (!Termine() && reussi)
        ValiderDiffusionsEnvoyees();
}

// --- The core on the main thread ------------------------------------------------------

TRapportPublicitesWeb::~TRapportPublicitesWeb()
{
    ArreterThread(ThreadRapportPubliciteEnvoi, true);
}

bool TRapportPublicitesWeb::AdresseValide() const
{
    // Trimmed in the same way as the address given to the worker, so the address checked is the
    // one used.
    return URLValide(URL.trimmed(), {QStringLiteral("http"), QStringLiteral("https")});
}

bool TRapportPublicitesWeb::EnvoiEnCours() const
{
    return ThreadRapportPubliciteEnvoi && ThreadRapportPubliciteEnvoi->EnvoiEnCours();
}

bool TRapportPublicitesWeb::EnvoiPossible() const
{
    // OutilActif is tested before it is called, so no send is possible while no function is set.
    return OutilActif && OutilActif() && !Cle.isEmpty() && AdresseValide() && !EnvoiEnCours();
}

// Returns whether a worker was started, not whether the report arrived; the outcome comes later
// through AjouterJournal and EtatChange. A second call is refused while a send is under way, since
// a new claim would take back the rows of the first.
bool TRapportPublicitesWeb::EnvoyerRapportPublicitesWeb(bool complet)
{
    if (!(OutilActif && OutilActif()) || !AdresseValide() || EnvoiEnCours())
        return false;

    TParametresRapportWeb p;
    // The worker gets its own copy of the settings, so changing them during a send does not affect
    // it.
    p.URL = URL.trimmed();
    p.Complet = complet;
    p.Cle = Cle;
    p.Maintenant = Maintenant ? Maintenant() : MaintenantUnixLocale();
    p.Version = Version;
    // The core may be gone by the time a send it started reports.
    p.Traiter = [rapport = QPointer<TRapportPublicitesWeb>(this), url = p.URL](const QString &reponse, int annonceurs) {
        const TBilanRapportWeb bilan = TraiterReponseRapportWeb(reponse, annonceurs, url);
        // Only the signals need the core. The verdict is returned in both cases, as the worker
        // still needs it to confirm the rows.
        if (rapport) {
            for (const QString &ligne : bilan.Lignes)
                emit rapport->AjouterJournal(ligne);
            emit rapport->EtatChange();
        }
        return bilan.Reussi;
    };
    const bool demarre = DemarrerThread(ThreadRapportPubliciteEnvoi, std::move(p)) != nullptr;
    // Emitted after the start attempt, so listeners that ask EnvoiEnCours see its result, and also
    // when the start failed.
    emit EtatChange();
    return demarre;
}

} // namespace ondi
