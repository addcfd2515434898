/*
 * Sends the titles that are ready and not yet sent to the common database, in a zip archive posted
 * over HTTP. HorlogeEnvoiBDD fires, a TThreadEnvoiBDD reads, packs and posts the titles and marks
 * them, then its result comes back to Terminer on the main thread, which arms the timer again. The
 * timer stays stopped while an upload runs, so uploads never overlap. An empty Adresse keeps the
 * whole cycle from starting.
 */
#include "history/shared_upload.h"

#include "foundation/database.h"
#include "foundation/http.h"
#include "foundation/zip.h"

#include <QLoggingCategory>
#include <QPointer>

#include <utility>

Q_LOGGING_CATEGORY(lcEnvoiBDD, "ondivelkaster.history.shared", QtInfoMsg)

namespace ondi {

namespace {

// Must match the number of columns after t.id in kSelectionTitres: LireTitresEnvoiBDD reads
// columns 1 to 15 by position, and the file has no other mark between two titles.
constexpr int kNombreValeurs = 15;

// The id, then the 15 values in the file's order.
constexpr auto kSelectionTitres =
    "SELECT t.id, t.titre, a.artiste, a.nom, a.prenom, t.duree, t.auteur, t.compositeur, t.marque, t.genre, "
    "t.support, t.isrc, t.reference_commerciale, t.code_barre, t.rondelle, t.piste "
    "FROM diffusion_playlist_titres t JOIN diffusion_playlist_artistes a ON a.id = t.artiste_id "
    "WHERE t.traite = 1 AND t.transmis = 0 AND t.interpretes_presents = 0 AND a.artiste <> '*' "
    "ORDER BY t.id";

// The artist "*" counts as no artist. For example " Abc " and "Def" give "Abc - Def", while "*"
// and "Def" give "Def".
QString texteFiltre(const QString &artiste, const QString &titre)
{
    const QString a = artiste == QLatin1String("*") ? QString() : artiste.trimmed();
    return a.isEmpty() ? titre.trimmed() : a + QStringLiteral(" - ") + titre.trimmed();
}

} // namespace

QString HoteServeurEditeur()
{
    // Trimmed so that a setting made of blanks counts as no host, which leaves the address empty
    // and the upload off.
    return QStringLiteral(ONDI_SERVEUR_EDITEUR).trimmed();
}

QString AdresseBaseCommune(const QString &hote)
{
    if (hote.isEmpty())
        return {};
    return QStringLiteral("https://") + hote + QStringLiteral("/bdd.html");
}

QString AdresseConsultationTitre(const QString &adresse, const QString &artiste, const QString &titre)
{
    // Both names are encoded before they are joined, since a "&" or "=" inside a title would
    // otherwise be taken for a parameter separator.
    return adresse + QStringLiteral("?artiste=") + EncoderURLOctets(artiste.toUtf8()) + QStringLiteral("&titre=")
        + EncoderURLOctets(titre.toUtf8());
}

std::optional<QList<TTitreEnvoiBDD>> LireTitresEnvoiBDD(const TFiltreTitreCopie &filtre,
                                                        const std::function<bool()> &arret)
{
    QList<TTitreEnvoiBDD> titres;
    Requete requete(QString::fromLatin1(kSelectionTitres));
    while (requete.suivante()) {
        // Tested at each row, so a stop does not wait for the end of a long list. The result is
        // then nothing rather than an empty list, which would mean that there is nothing to send.
        if (arret && arret())
            return std::nullopt;
        TTitreEnvoiBDD titre;
        titre.Id = requete.entier(0);
        const QString texte = texteFiltre(requete.texte(2), requete.texte(1));
        // A rejected title keeps its id and its place with 15 "*", so the count and the line
        // positions stay right. It is marked as sent with the others and is not read again at the
        // next upload.
        if (filtre && filtre(texte).isEmpty()) {
            for (int i = 0; i < kNombreValeurs; ++i)
                titre.Valeurs.append(QByteArrayLiteral("*"));
        } else {
            for (int i = 1; i <= kNombreValeurs; ++i)
                titre.Valeurs.append(requete.octets(i).toByteArray());
        }
        titres.append(std::move(titre));
    }
    return titres;
}

QByteArray TexteDatasBDD(const QList<TTitreEnvoiBDD> &titres)
{
    // The count comes from the same list as the lines. Two titles give 2 + 2 * 15 = 32 lines.
    QList<QByteArray> lignes{QByteArrayLiteral("1.1"), QByteArray::number(titres.size())};
    for (const TTitreEnvoiBDD &titre : titres)
        lignes.append(titre.Valeurs);
    return lignes.join("\r\n");
}

// All the titles are marked or none: envoyer turns a false into a failure, and the next upload
// then sends the whole list again.
bool MarquerTitresTransmis(const QList<qint64> &ids)
{
    Transaction transaction;
    for (qint64 id : ids)
        Executer(QStringLiteral("UPDATE diffusion_playlist_titres SET transmis = 1 WHERE id = ?"), {id});
    return transaction.valider();
}

// --- The worker -----------------------------------------------------------------

TThreadEnvoiBDD::TThreadEnvoiBDD(const QString &adresse, TFiltreTitreCopie filtre, int delaiLectureMs,
                                 std::function<void(int)> terminer)
    : m_adresse(adresse)
    , m_filtre(std::move(filtre))
    , m_delaiLectureMs(delaiLectureMs)
    , m_terminer(std::move(terminer))
{
}

// Whatever envoyer throws becomes -1, so no exception leaves the worker. The result is stored
// before the stop test, which lets Resultat give it even when terminer is not called.
void TThreadEnvoiBDD::Executer()
{
    int resultat = -1;
    try {
        resultat = envoyer();
    } catch (const std::exception &erreur) {
        qCInfo(lcEnvoiBDD).noquote() << "shared titles upload failed:" << erreur.what();
        resultat = -1;
    }
    m_resultat.storeRelease(resultat);
    if (Termine() || !m_terminer)
        return;
    const auto terminer = m_terminer;
    Synchroniser([&] { terminer(resultat); });
}

int TThreadEnvoiBDD::envoyer()
{
    // One reading gives both the count and the lines, so the count written
    // is always the number of titles that follow, and only these titles are
    // marked: one marked ready meanwhile waits for the next upload.
    const auto titres = LireTitresEnvoiBDD(m_filtre, [this] { return Termine(); });
    if (!titres)
        return -1;
    // Stored before the empty test, so NombreTitres is also right when nothing was to be sent.
    m_nombre.storeRelease(int(titres->size()));
    if (titres->isEmpty())
        return 0;

    const QByteArray archive = CreerArchiveZip(QStringLiteral("Datas.txt"), TexteDatasBDD(*titres));
    // The last stop test. Once the post has begun, an "ok" leads straight to the marking, so
    // titles the server has taken are recorded as sent even if a stop is asked for meanwhile.
    if (Termine())
        return -1;

    TIdMultiPartFormDataStreamEx formulaire;
    formulaire.AddFormFieldStream(QStringLiteral("bdd"), QStringLiteral("bdd.zip"), archive,
                                  QStringLiteral("application/octet-stream"));
    TIDHttp http;
    http.ReadTimeout = m_delaiLectureMs;
    http.HandleRedirects = true;
    http.RedirectMaximum = 1;
    // The script answers "ok"; the archive's size sets the time it may take.
    http.TailleMaximale = kTailleReponseCourte;
    http.DelaiMaximal = DelaiMaximalEnvoi(formulaire.Size(), kDelaiBaseEnvoiFichierMs);
    const QString reponse = TexteReponse(http.Post(m_adresse, formulaire)).trimmed();
    // Any other answer is a failure: the titles keep `transmis` = 0 and are read again by the next
    // upload.
    if (reponse.compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0)
        return -1;

    QList<qint64> ids;
    ids.reserve(titres->size());
    for (const TTitreEnvoiBDD &titre : *titres)
        ids.append(titre.Id);
    return MarquerTitresTransmis(ids) ? 0 : -1;
}

// --- The schedule ---------------------------------------------------------------

TEnvoiBDD::TEnvoiBDD()
{
    HorlogeEnvoiBDD.setObjectName(QStringLiteral("HorlogeEnvoiBDD"));
    connect(&HorlogeEnvoiBDD, &QTimer::timeout, this, &TEnvoiBDD::HorlogeEnvoiBDDTimer);
}

TEnvoiBDD::~TEnvoiBDD()
{
    // The timer is stopped before the worker is released, so that no timeout can start another
    // upload in between.
    HorlogeEnvoiBDD.stop();
    ArreterThread(ThreadEnvoiBDD, true);
}

void TEnvoiBDD::Options_Option5Click()
{
    // The worker goes first: its end may re-arm the timer, which the option
    // then decides.
    ArreterThread(ThreadEnvoiBDD, true);
    HorlogeEnvoiBDD.stop();
    if (!ServeurDefini()) {
        // Said once for the life of the object, although this method runs again at each change of
        // the option.
        if (!m_sansServeurSignale)
            qCInfo(lcEnvoiBDD) << "no publisher's server is set: the shared titles upload is off";
        m_sansServeurSignale = true;
        return;
    }
    if (OptionEnvoiBDD)
        HorlogeEnvoiBDD.start(kIntervalleEnvoiBDDDepartMs);
}

void TEnvoiBDD::HorlogeEnvoiBDDTimer()
{
    // From here the timer is armed again by Terminer, or below when the worker cannot start.
    HorlogeEnvoiBDD.stop();
    if (!ServeurDefini())
        return;
    // The filters are copied here on the main thread, so the worker never touches those in force.
    TFiltreTitreCopie filtre = CopierFiltresTitre ? CopierFiltresTitre() : TFiltreTitreCopie();
    // The core may be gone by the time an upload it started reports.
    auto terminer = [envoi = QPointer<TEnvoiBDD>(this)](int resultat) {
        if (envoi)
            envoi->Terminer(resultat);
    };
    if (!DemarrerThread(ThreadEnvoiBDD, Adresse, std::move(filtre), DelaiLectureMs, std::move(terminer)))
        HorlogeEnvoiBDD.start(kIntervalleEnvoiBDDEchecMs);
}

void TEnvoiBDD::Terminer(int resultat)
{
    HorlogeEnvoiBDD.start(resultat == 0 ? kIntervalleEnvoiBDDSuccesMs : kIntervalleEnvoiBDDEchecMs);
}

TClesConfiguration ClesConfigurationEnvoiBDD(TEnvoiBDD &envoi)
{
    // The default is worked out now, so Adresse must have its final value before this call.
    TCleConfiguration cle = CleBooleenne(QStringLiteral("Option envoi BDD"), envoi.OptionEnvoiBDD,
                                         envoi.ServeurDefini());
    // The key's own reading is wrapped: it sets OptionEnvoiBDD first, then the click method
    // applies the new value. The keys hold a reference to envoi and must not outlive it.
    cle.lire = [lire = std::move(cle.lire), &envoi] {
        lire();
        envoi.Options_Option5Click();
    };
    return {cle};
}

} // namespace ondi
