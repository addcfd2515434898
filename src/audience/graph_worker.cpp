/*
 * Runs a graph job day by day on a worker thread: each day's rows become a CSV file, or its curves
 * become a picture file or are handed to a screen callback. The mode and file type choose between
 * the CSV path and the curves path, and both end a successful day in the same counter and
 * callback. In upload mode the day's file is posted and deleted before the day counts. The flags
 * set on the way outlive the loops, so the end callback can read how the job went. A separate
 * function makes a single export outside the worker with the same writers.
 */
#include "audience/graph_worker.h"

#include "audience/graph_files.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/files.h"
#include "foundation/http.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace ondi {

namespace {

constexpr qint64 kJour = 86400;

bool estCsv(const QString &type)
{
    return type.compare(QLatin1String("CSV"), Qt::CaseInsensitive) == 0;
}

// Covers debut included to fin excluded, so neighbouring days share no row. The text in erreur is
// set only on failure.
bool ecrireCsv(const QString &chemin, const QString &table, qint64 debut, qint64 fin,
               const std::function<bool()> &arret, QString *erreur = nullptr)
{
    // The old file goes first, so a failed write cannot leave an earlier export under this name.
    SupprimerFichier(chemin);
    QSaveFile fichier(chemin);
    const auto echec = [&] {
        if (erreur)
            *erreur = fichier.errorString();
        return false;
    };
    if (!fichier.open(QIODevice::WriteOnly))
        return echec();
    if (!EcrireCsvJour(fichier, table, debut, fin, arret)) {
        // The reason is read before cancelWriting, which changes the state of the file; the value
        // echec returns is not needed here.
        echec();
        fichier.cancelWriting();
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a half-written
    // CSV does not appear under chemin.
    return fichier.commit() || echec();
}

} // namespace

QString CheminFichierGraphique(const QString &dossier, const QString &modele, const QString &type, qint64 jour)
{
    // "out" and "out/" give the same path.
    QString base = dossier;
    if (!base.endsWith(u'/'))
        base += u'/';
    return base + NomFichierDepuisModele(modele, false, type.toLower(), DateHeureDepuisUnixLocale(jour));
}

TThreadGraphique::TThreadGraphique(TParametres parametres, TRappelJour dessiner, TRappelFin terminer)
    : m_parametres(std::move(parametres))
    , m_dessiner(std::move(dessiner))
    , m_terminer(std::move(terminer))
{
}

bool TThreadGraphique::EnvoyerFichier(const QString &url, const QString &chemin, const QString &motDePasse,
                                      int delaiLectureMs)
{
    TIDHttp http;
    http.ReadTimeout = delaiLectureMs;
    http.HandleRedirects = true;
    http.RedirectMaximum = 1;
    TIdMultiPartFormDataStreamEx formulaire;
    if (!motDePasse.isEmpty())
        formulaire.AddFormField(QStringLiteral("motdepasse"), motDePasse);
    formulaire.AddFile(QStringLiteral("archive"), chemin, QStringLiteral("application/octet-stream"));
    // The script answers "ok"; the file's size sets the time it may take.
    http.TailleMaximale = kTailleReponseCourte;
    // Computed after the fields and the file are added, since Size() must count them.
    http.DelaiMaximal = DelaiMaximalEnvoi(formulaire.Size(), kDelaiBaseEnvoiFichierMs);
    const QString reponse = TexteReponse(http.Post(url, formulaire)).trimmed();
    return reponse.compare(QLatin1String("ok"), Qt::CaseInsensitive) == 0;
}

void TThreadGraphique::Executer()
{
    try {
        if ((m_parametres.Mode == kModeArchive || m_parametres.Mode == kModeUpload)
            && estCsv(m_parametres.Infos.TypeFichier))
            executerCsv();
        else
            executerCourbes();
    } catch (...) {
        // Cleared before the end callback, so that callback already sees Occupe() as false.
        m_occupe = false;
        // An exception from the end callback is dropped here so that the original one is the one
        // rethrown.
        try {
            if (m_terminer)
                Synchroniser([this] { m_terminer(*this); });
        } catch (...) {
        }
        throw;
    }
    m_occupe = false;
    if (m_terminer)
        Synchroniser([this] { m_terminer(*this); });
}

void TThreadGraphique::jourFini(qint64 jour, const TCourbesJour &courbes)
{
    // Raised before the callback, which therefore finds this day included in JoursTraites(). The
    // captures by reference hold because the call is synchronous.
    ++m_jours;
    if (m_dessiner)
        Synchroniser([&] { m_dessiner(*this, jour, courbes); });
}

// Sends the day's file and deletes it. False ends the job: a refusal, a
// missing file, or a network failure (which marks the job failed).
bool TThreadGraphique::envoyer(const QString &chemin)
{
    // Neither flag is set here, so a missing file shows as neither a refusal nor a network
    // failure.
    if (!QFileInfo(chemin).isFile())
        return false;
    bool accepte = false;
    try {
        accepte = EnvoyerFichier(m_parametres.URL, chemin, m_parametres.MotDePasse, m_parametres.DelaiLectureMs);
    } catch (...) {
        m_echecEnvoi = true;
    }
    // The file is removed whatever the outcome of the post.
    SupprimerFichier(chemin);
    if (!accepte && !m_echecEnvoi)
        m_refusEnvoi = true;
    return accepte;
}

void TThreadGraphique::executerCsv()
{
    const TInfosGraphiquesMini &infos = m_parametres.Infos;
    // The mode is part of the name: the archive uses statistiques_temp_0 and the upload
    // statistiques_temp_3, so neither drops the other's copy.
    const QString table = QStringLiteral("statistiques_temp_%1").arg(m_parametres.Mode);
    const qint64 premier = DebutJour(infos.PremierJour);
    const qint64 dernier = DebutJour(infos.Fin);
    const auto arret = [this] { return Termine(); };
    // A private copy of the range: the days are read from it while the
    // polling goes on writing to `statistiques`.
    ondi::Executer(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(table));
    ondi::Executer(
        QStringLiteral("CREATE TEMP TABLE %1 (date INT, serveur_id INTEGER, etat TINYINT, auditeurs INT)").arg(table));
    ondi::Executer(QStringLiteral("INSERT INTO temp.%1 SELECT date, serveur_id, etat, auditeurs FROM statistiques "
                                  "WHERE date>=? AND date<?")
                       .arg(table),
                   {premier, dernier + kJour});
    // Both bounds are starts of days and the last is included: with premier 0 and dernier 172800
    // the loop handles 0, 86400 and 172800, and the copy above holds dates below 259200.
    for (qint64 jour = premier; jour <= dernier && !Termine(); jour += kJour) {
        const QString chemin = CheminFichierGraphique(infos.Dossier, infos.NomFichier, infos.TypeFichier, jour);
        bool ecrit = false;
        try {
            ecrit = ecrireCsv(chemin, QStringLiteral("temp.") + table, jour, jour + kJour, arret);
        } catch (const ErreurBase &) {
            continue; // a day that cannot be read is skipped
        }
        if (!ecrit) {
            m_erreurEnregistrement = true;
            break;
        }
        // Leaving before jourFini keeps a day that was not accepted out of the count.
        if (m_parametres.Mode == kModeUpload && !envoyer(chemin))
            break;
        jourFini(jour, {});
    }
    try {
        ondi::Executer(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(table));
    } catch (...) {
    }
}

void TThreadGraphique::executerCourbes()
{
    const TInfosGraphiquesMini &infos = m_parametres.Infos;
    const qint64 premier = DebutJour(infos.PremierJour);
    const qint64 dernier = DebutJour(infos.Fin);
    const bool fichier = m_parametres.Mode == kModeArchive || m_parametres.Mode == kModeUpload;
    const auto arret = [this] { return Termine(); };
    for (qint64 jour = premier; jour <= dernier && !Termine(); jour += kJour) {
        TCourbesJour courbes;
        try {
            courbes = LireCourbesJour(jour, m_parametres.ServeurId, infos.CourbeUnique, infos.CourbeLissee, arret);
        } catch (const ErreurBase &) {
            continue;
        }
        // A stop during the reading may have cut the curves short, so they are neither saved nor
        // drawn.
        if (Termine())
            break;
        if (fichier) {
            const QString chemin = CheminFichierGraphique(infos.Dossier, infos.NomFichier, infos.TypeFichier, jour);
            const TContenuGraphique contenu = ContenuGraphique(jour, courbes, m_parametres.NomServeur,
                                                               m_parametres.AfficherPied);
            if (!EnregistrerImageGraphique(contenu, infos.TypeFichier, chemin, infos.Largeur, infos.Hauteur,
                                           m_parametres.Transparent, m_parametres.Fond)) {
                // Unlike an unreadable day, which is skipped, a picture that cannot be saved ends
                // the job.
                m_erreurEnregistrement = true;
                break;
            }
            if (m_parametres.Mode == kModeUpload && !envoyer(chemin))
                break;
        }
        jourFini(jour, courbes);
    }
}

// hauteur comes before largeur here, the reverse of EnregistrerImageGraphique; both are int, so
// the compiler does not notice a swap.
bool ExporterGraphique(qint64 jour, const TContenuGraphique &contenu, const QString &chemin, int hauteur, int largeur,
                       bool transparent, const QString &fond, const QString &type, QString *erreur)
{
    try {
        if (estCsv(type)) {
            // A missing folder fails the opening of the file, which gives
            // the system's reason.
            const qint64 debut = DebutJour(jour);
            // Reads the live table directly, without a private copy, and passes an empty stop
            // function.
            return ecrireCsv(chemin, QStringLiteral("statistiques"), debut, debut + kJour, {}, erreur);
        }
        return EnregistrerImageGraphique(contenu, type, chemin, largeur, hauteur, transparent, fond, erreur);
    } catch (const std::exception &e) {
        if (erreur)
            *erreur = QString::fromUtf8(e.what());
        return false;
    } catch (...) {
        // An exception that is not a std::exception carries no text, so erreur keeps its value.
        return false;
    }
}

} // namespace ondi
