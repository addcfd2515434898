/*
 * Takes delayed title changes off the title cycle's list and posts the newest due one to the
 * station's script, with a zipped XML description. A step on the main thread picks the record,
 * tells the cycle and listeners about it, and copies all the settings into one parameter block.
 * The worker then looks the song up, builds the document, zips it, posts the form and composes a
 * journal line, working from that block alone. The line returns to the main thread in a
 * synchronous call, which tolerates a queue destroyed meanwhile. A failure while preparing the
 * document costs the archive but not the post.
 */
#include "titling/send_queue.h"

#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/http.h"
#include "foundation/text_routines.h"
#include "foundation/texts.h"
#include "foundation/urls.h"
#include "foundation/xml.h"
#include "foundation/xml_envelope.h"
#include "titling/title_filters.h"

#include <QPointer>
#include <QRandomGenerator>

#include <exception>

namespace ondi {

// The bound 16 matches the alphabet's length without its terminating zero. With 16^6, or 16777216,
// possible codes, a repeat is unlikely but not excluded.
QString CodeEnvoi()
{
    static constexpr char kAlphabet[] = "ABCDEF0123456789";
    QString code;
    for (int i = 0; i < 6; ++i)
        code += QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(16)]);
    return code;
}

void PurgerEnvoisURL(QList<TEnvoiURL> &envois, int index, qint64 maintenant)
{
    // The index is used before the purge by age, which would shift the positions. An index outside
    // the list is ignored.
    if (index >= 0 && index < envois.size())
        envois.removeAt(index);
    // A record exactly 120 seconds old stays; at 121 it goes.
    envois.removeIf([maintenant](const TEnvoiURL &e) { return maintenant - e.Date > kAgeMaximumEnvoiURL; });
}

// Relies on the list being ordered oldest first. With a delay of 20 at time 1000 and dates 970,
// 978 and 990, the search from the end skips 990 (10 s) and stops at 978 (22 s). That record is
// returned, 970 goes with it unsent, and 990 stays for a later step.
std::optional<TEnvoiURL> ExtraireEnvoiDu(QList<TEnvoiURL> &envois, int decalage, qint64 maintenant, bool envoiPossible)
{
    PurgerEnvoisURL(envois, -1, maintenant);
    qsizetype k = envois.size() - 1;
    // A record exactly decalage seconds old is already due.
    while (k >= 0 && maintenant - envois.at(k).Date < decalage)
        --k;
    if (k < 0)
        return std::nullopt;
    std::optional<TEnvoiURL> pris;
    // Copied before the removal below, which destroys the record in the list.
    if (envoiPossible)
        pris = envois.at(k);
    // Position k counts from 0, so k + 1 records leave, the one taken included.
    envois.remove(0, k + 1);
    return pris;
}

bool URLEnvoiValide(const QString &url)
{
    return URLValide(url.trimmed(), {QStringLiteral("http"), QStringLiteral("https")});
}

// --- The document -------------------------------------------------------------

std::optional<TChansonAntenne> ChercherChansonBDD(const QString &artiste, const QString &titre,
                                                  const std::function<QString(const QString &)> &libelleGenre,
                                                  const std::function<QString(const QString &)> &libelleSupport)
{
    // The order of the columns is a contract with the numbered reads below: inserting one here
    // shifts every index after it. When several rows share the title and artist, a single one is
    // used.
    Requete r(QStringLiteral(
        "SELECT t.`id`, t.`titre`, a.`id`, a.`artiste`, a.`nom`, a.`prenom`, t.`interpretes_presents`, t.`duree`, "
        "t.`auteur`, t.`compositeur`, t.`marque`, t.`isrc`, t.`reference_commerciale`, t.`code_barre`, "
        "t.`rondelle`, t.`piste`, t.`genre`, t.`support` "
        "FROM `diffusion_playlist_titres` t JOIN `diffusion_playlist_artistes` a ON a.`id` = t.`artiste_id` "
        "WHERE t.`titre` = ? AND a.`artiste` = ? LIMIT 1"));
    // Parameters are numbered from 1, while the columns read below are numbered from 0.
    r.lier(1, titre).lier(2, artiste);
    if (!r.suivante())
        return std::nullopt;
    TChansonAntenne c;
    c.Id = r.entier(0);
    c.Titre = r.texte(1);
    c.ArtisteId = r.entier(2);
    c.Alias = r.texte(3);
    c.Nom = r.texte(4);
    c.Prenom = r.texte(5);
    c.InterpretesPresents = r.entier(6);
    c.Duree = r.entier(7);
    c.Auteur = r.texte(8);
    c.Compositeur = r.texte(9);
    c.Marque = r.texte(10);
    c.Isrc = r.texte(11);
    c.ReferenceCommerciale = r.texte(12);
    c.CodeBarre = r.texte(13);
    c.Rondelle = r.entier(14);
    c.Piste = r.entier(15);
    c.Genre = r.texte(16);
    c.Support = r.texte(17);
    // Tested first because calling an empty std::function throws, which ChansonDuTitre would turn
    // into a missing song.
    if (libelleGenre)
        c.LibelleGenre = libelleGenre(c.Genre);
    if (libelleSupport)
        c.LibelleSupport = libelleSupport(c.Support);
    return c;
}

// The filters run before the split, so the artist and title looked up are those of the filtered
// text. That text has to equal the stored values for a row to match.
std::optional<TChansonAntenne> ChansonDuTitre(const QString &titreBrut, const QList<TTitre> &filtres,
                                              const TRechercheChanson &recherche)
{
    if (!recherche)
        return std::nullopt;
    try {
        const TDecoupeTitre decoupe = DecouperArtisteTitre(AppliquerFiltresTitre(titreBrut, filtres));
        return recherche(decoupe.Artiste, decoupe.Titre);
    } catch (const std::exception &) {
        return std::nullopt; // the document goes without the song
    }
}

namespace {

} // namespace

// Sections without data are left out entirely: the broadcast needs a positive id, the song a
// lookup result, and the next broadcast a name.
void ConstruireDocumentOnAir(TXMLDocument &d, const TDonneesOnAir &donnees)
{
    TXMLTag *racine = donnees.Version.isEmpty() ? CreerEnveloppe(d) : CreerEnveloppe(d, donnees.Version);
    if (!racine)
        return;
    const TEnvoiURL &e = donnees.Envoi;
    AjouterTimestamp(d, racine, e.Date);
    AjouterElement(d, racine, "radio_name", donnees.NomRadio);
    TXMLTag *onair = AjouterElement(d, racine, "onair", QString());
    AjouterElement(d, onair, "displayed_title", e.TitreAffiche);
    if (e.IdEmission > 0) {
        TXMLTag *broadcast = AjouterElement(d, onair, "broadcast", QString());
        AjouterElement(d, broadcast, "id", e.IdEmission);
        AjouterElement(d, broadcast, "title", e.TitreEmission);
        AjouterElement(d, broadcast, "start", UnixLocaleVersUTC(e.DebutEmission));
        // The end is the last second included, hence the + 1: from 36000 to 39599 gives 3600
        // seconds.
        AjouterElement(d, broadcast, "duration", e.FinEmission - e.DebutEmission + 1);
    }
    if (donnees.Chanson)
        AjouterChansonXML(d, onair, *donnees.Chanson, UnixLocaleVersUTC(e.DebutTitre));
    if (!donnees.Prochaine.Nom.isEmpty()) {
        TXMLTag *suivante = AjouterElement(d, racine, "next_broadcast", QString());
        AjouterElement(d, suivante, "title", donnees.Prochaine.Nom);
        AjouterElement(d, suivante, "start", donnees.Prochaine.Debut);
        // Duree is in minutes and the document wants seconds: 90 becomes 5400. The widening comes
        // before the product, so the multiplication is done in 64 bits.
        AjouterElement(d, suivante, "duration", qint64(donnees.Prochaine.Duree) * 60);
    }
    // Comes last so that the layout covers the elements added above.
    MettreEnForme(racine);
}

// --- The post -----------------------------------------------------------------

void RemplirFormulaireEnvoi(TIdMultiPartFormDataStreamEx &formulaire, const QString &code, const TEnvoiURL &envoi,
                            const TProchainEvenementEntier &prochaine, const QString &motDePasse,
                            const QByteArray &archive)
{
    // Without a next broadcast its three fields are still sent, as an empty title, a start of -1
    // and a duration of 0. The duration here stays in minutes, unlike in the XML document.
    const bool aProchaine = !prochaine.Nom.isEmpty();
    formulaire.AddFormField(QStringLiteral("code"), code);
    formulaire.AddFormField(QStringLiteral("titre"), envoi.TitreAffiche);
    formulaire.AddFormField(QStringLiteral("emission_titre"), prochaine.Nom);
    formulaire.AddFormField(QStringLiteral("emission_debut"),
                            QString::number(aProchaine ? prochaine.Debut : qint64(-1)));
    formulaire.AddFormField(QStringLiteral("emission_duree"), QString::number(aProchaine ? prochaine.Duree : 0));
    // The password and file fields are absent, not empty, when there is nothing to send.
    if (!motDePasse.isEmpty())
        formulaire.AddFormField(QStringLiteral("motdepasse"), motDePasse);
    if (!archive.isEmpty())
        formulaire.AddFormFieldStream(QStringLiteral("data"), QStringLiteral("onair.zip"), archive,
                                      QStringLiteral("application/zip"));
}

QString LigneJournalEnvoi(const QDateTime &moment, const QString &code, const TEnvoiURL &envoi, bool succes)
{
    QString titres = envoi.TitreAffiche;
    // Both titles are joined as "Song * Show"; if one is empty the other stands alone without the
    // separator.
    if (!envoi.TitreEmission.isEmpty())
        titres = titres.isEmpty() ? envoi.TitreEmission : titres + QStringLiteral(" * ") + envoi.TitreEmission;
    QString ligne = FormaterDate(QStringLiteral("- hh:nn:ss"), false, false, moment) + QStringLiteral(" - ") + code
        + QStringLiteral(" - ") + Texte(647);
    if (succes)
        ligne += QStringLiteral(" OK (") + titres + u')';
    else
        ligne += u' ' + Texte(99) + QStringLiteral(" (") + titres + u')';
    return ligne;
}

// --- The worker -----------------------------------------------------------------

TThreadEnvoiURL::TThreadEnvoiURL(TParametresEnvoiURL parametres, QObject *parent)
    : TThreadTravail(parent)
    , m_parametres(std::move(parametres))
{
}

// Two separate try blocks keep the stages independent: an exception while building leaves an empty
// archive, and the form fields still go out.
QString TThreadEnvoiURL::Envoyer(const TParametresEnvoiURL &p, QByteArray *archiveSortie, bool *succesSortie)
{
    QByteArray archive;
    try {
        TDonneesOnAir donnees;
        donnees.Version = p.Version;
        donnees.NomRadio = p.NomRadio;
        donnees.Envoi = p.Envoi;
        donnees.Prochaine = p.Prochaine;
        // The song is looked up from the raw title, while the form and the document display
        // TitreAffiche.
        donnees.Chanson = ChansonDuTitre(p.Envoi.TitreBrut, p.Filtres, p.RechercheChanson);
        TXMLDocument document;
        ConstruireDocumentOnAir(document, donnees);
        // Cleared on failure so that a partial archive cannot be attached.
        if (!ArchiverDocumentXML(document, QStringLiteral("onair.xml"), archive))
            archive.clear();
    } catch (const std::exception &) {
        archive.clear(); // the post goes on without the archive
    }

    bool succes = false;
    try {
        TIdMultiPartFormDataStreamEx formulaire;
        RemplirFormulaireEnvoi(formulaire, p.Code, p.Envoi, p.Prochaine, p.MotDePasse, archive);
        TIDHttp http;
        http.ReadTimeout = 5000;
        http.HandleRedirects = false;
        // The script answers "OK" and the reply is not read: a few KB, and
        // the small archive's time to go.
        http.TailleMaximale = kTailleReponseCourte;
        // Computed after the form is filled, since the time allowed depends on its size.
        http.DelaiMaximal = DelaiMaximalEnvoi(formulaire.Size(), kDelaiRequeteCourteMs);
        http.Post(p.URL.trimmed(), formulaire);
        succes = true; // the reply is not read
    } catch (const std::exception &) {
        succes = false;
    }

    // Either output pointer may be null when the caller does not want that result.
    if (archiveSortie)
        *archiveSortie = archive;
    if (succesSortie)
        *succesSortie = succes;
    // Taken after the post, so the journal shows when the send ended, not when it was started.
    const QDateTime moment = p.Horloge ? p.Horloge() : DateHeureDepuisUnixLocale(MaintenantUnixLocale());
    return LigneJournalEnvoi(moment, p.Code, p.Envoi, succes);
}

void TThreadEnvoiURL::Executer()
{
    // The flag is already 1 from construction, so the worker counts as busy even before its thread
    // gets to run.
    m_occupe.storeRelease(1);
    bool succes = false;
    const QString ligne = Envoyer(m_parametres, &m_archive, &succes);
    m_succes.storeRelease(succes ? 1 : 0);
    // Released after the archive and the result are stored, so a thread that sees the worker idle
    // also sees both. It precedes the final call too, so code run from there no longer finds the
    // send busy.
    m_occupe.storeRelease(0);
    if (m_parametres.Termine) {
        const auto termine = m_parametres.Termine;
        // Capturing by reference is sound because the call is synchronous: the locals outlive its
        // run.
        Synchroniser([&] { termine(ligne, succes); });
    }
}

// --- The queue ------------------------------------------------------------------

TFileEnvoi::TFileEnvoi(TCycleTitrage &cycle)
    : m_cycle(cycle)
{
}

TFileEnvoi::~TFileEnvoi()
{
    // Stops a send in progress before the queue's members go.
    ArreterThread(ThreadEnvoiURL, true);
}

bool TFileEnvoi::Occupe() const
{
    // An empty slot, before the first send for instance, counts as idle.
    return ThreadEnvoiURL && ThreadEnvoiURL->Occupe();
}

bool TFileEnvoi::Executer(qint64 maintenant)
{
    // Worked out before the extraction because due records leave the queue either way: with an
    // invalid address or a send still running, they are dropped and not kept for later.
    const bool possible = URLEnvoiValide(URLEnvoi) && !Occupe();
    const std::optional<TEnvoiURL> k = ExtraireEnvoiDu(m_cycle.EnvoisURL, Decalage, maintenant, possible);
    if (!k)
        return false;

    // The cycle's record and the forced push follow from taking the title, not from the post's
    // outcome, which is not known yet.
    m_cycle.DernierTitreBrutEnvoye = k->TitreBrut;
    emit ForcerPoussee();

    TParametresEnvoiURL p;
    p.URL = URLEnvoi.trimmed();
    p.Code = CodeEnvoi();
    p.NomRadio = NomRadio.trimmed();
    p.MotDePasse = MotDePasse;
    p.Version = Version;
    // The record was copied out of the cycle's list, so later changes to that list do not affect
    // this send.
    p.Envoi = *k;
    if (ProchaineEmission)
        p.Prochaine = ProchaineEmission();
    p.Filtres = Filtres;
    // Called here, on the main thread, so that the lookup carries its own copy of the labels into
    // the worker.
    if (CopierRechercheChanson)
        p.RechercheChanson = CopierRechercheChanson();
    p.Horloge = Horloge;
    // The queue may be gone by the time a send it started reports.
    p.Termine = [file = QPointer<TFileEnvoi>(this)](const QString &ligne, bool) {
        if (file)
            emit file->AjouterLigneJournal(ligne);
    };
    // Moving the block comes last; p must not be read after this. A null result means no worker
    // was started, although the record has already left the queue.
    return DemarrerThread(ThreadEnvoiURL, std::move(p)) != nullptr;
}

} // namespace ondi
