// Files dropped on the titles grid of the window as the program builds it:
// only readable audio becomes a title, a broken tag frame is left out, the
// drop is a copy that leaves every file where it was, and one line in the
// Infos journal says what the drop did.
#include "foundation/database.h"
#include "foundation/texts.h"
#include "history/playlist_columns.h"
#include "history/ui/playlist_grid.h"
#include "history/ui/playlist_page.h"
#include "shell/data_folder.h"
#include "shell/program_core.h"
#include "shell/ui/journal_memo.h"
#include "shell/ui/main_window.h"
#include "support/environment.h"
#include "support/playlist_reading.h"
#include "support/started_run_window.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Runs a tool without a shell, so the spaces in the file names need no quoting. A tool that cannot
// start, takes over 60 seconds, crashes or returns a non-zero code gives false. The exit status is
// tested before the code, which means nothing after a crash.
bool executer(const QString &programme, const QStringList &arguments)
{
    QProcess p;
    p.start(programme, arguments);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Makes 1.5 seconds of a 440 Hz sine from no input file; sox picks the output format from the
// extension of the path. The titles made from these files are expected to show a duration of 2.
bool creerTon(const QString &chemin)
{
    return executer(QStringLiteral("sox"),
                    {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), chemin,
                     QStringLiteral("synth"), QStringLiteral("1.5"), QStringLiteral("sine"), QStringLiteral("440")});
}

// An MP3 whose ID3v2.3 tag holds a sound TOPE and a TCOM in UTF-16 that
// stops half-way through a surrogate pair.
bool creerMp3EtiquetteCassee(const QString &chemin)
{
    // Both intermediate files stay beside the target, but they are not in the list that is
    // dropped.
    const QString wav = chemin + QStringLiteral(".wav");
    const QString mp3 = chemin + QStringLiteral(".son");
    if (!creerTon(wav) || !executer(QStringLiteral("lame"), {QStringLiteral("--quiet"), wav, mp3}))
        return false;
    QFile son(mp3);
    if (!son.open(QIODevice::ReadOnly))
        return false;
    // An ID3v2.3 frame is a four-letter id, a four-byte big-endian size and two flag bytes, then
    // the data. Only the last size byte is filled in, so the data must stay under 256 bytes; here
    // it is 11 and 7.
    const auto trame = [](const char *id, const QByteArray &donnees) {
        QByteArray t(id);
        t.append(3, '\0').append(char(donnees.size())).append(2, '\0');
        return t + donnees;
    };
    // The lengths are explicit because both values hold zero bytes, which would cut a plain C
    // string short. The second literal is split before the A, which would otherwise be read as one
    // more digit of the hex escape.
    const QByteArray corps = trame("TOPE", QByteArray("\0Interprete", 11))
        + trame("TCOM",
                QByteArray("\x01\xff\xfe"
                           "A\x00\x3d\xd8",
                           7));
    // These nine bytes are the tag header without its last size byte, which is added next. A tag
    // size uses seven bits per byte, so one byte reaches 127; the two frames take 21 + 17 = 38.
    QByteArray fichier("ID3\x03\x00\x00\x00\x00\x00", 9);
    fichier.append(char(corps.size()));
    test::EcrireFichier(chemin, fichier + corps + son.readAll());
    return true;
}

// Joins artist, duration, author and composer with bars, so one comparison checks four columns. In
// SQL, joining a NULL makes the whole text NULL, hence ifnull on the two optional columns.
QString ligneTitre(const QString &titre)
{
    return ValeurUnique(
               QStringLiteral(
                   "SELECT a.artiste || '|' || t.duree || '|' || ifnull(t.auteur, '') || '|' || ifnull(t.compositeur, '') "
                   "FROM diffusion_playlist_titres t JOIN diffusion_playlist_artistes a "
                   "ON a.id = t.artiste_id WHERE t.titre = ?"),
               {titre})
        .toString();
}

TEST(DepotFenetre, ReadableAudioBecomesTitlesTheRestIsRefusedAndInfosSaysSo)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty())
        GTEST_SKIP() << "sox and lame make the audio files";
    test::DomicileTemporaire domicile;
    InitialiserDossierDonnees();
    // The journal line is compared with a French sentence further down.
    RetablirTextesFrancais();
    QDir fichiers(domicile.racine());
    // A folder named like an audio file shows that the extension alone does not make a title.
    ASSERT_TRUE(fichiers.mkpath(QStringLiteral("depot/Dossier - Album.mp3")));
    fichiers.cd(QStringLiteral("depot"));
    const QString nouveau = fichiers.filePath(QStringLiteral("Nouvel Artiste - Nouveau Titre.wav"));
    ASSERT_TRUE(creerTon(nouveau));
    // Artist and title match the row inserted below, so this file must complete that title and not
    // add a second one; the capital extension must be accepted too.
    const QString existant = fichiers.filePath(QStringLiteral("A - Existant.WAV"));
    ASSERT_TRUE(creerTon(existant));
    const QString casse = fichiers.filePath(QStringLiteral("B - Etiquette Cassee.mp3"));
    ASSERT_TRUE(creerMp3EtiquetteCassee(casse));
    const QString vide = fichiers.filePath(QStringLiteral("Vide - Rien.mp3"));
    test::EcrireFichier(vide, QByteArray());
    const QString texte = fichiers.filePath(QStringLiteral("C - Notes.txt"));
    test::EcrireFichier(texte, "notes");
    const QString odk = fichiers.filePath(QStringLiteral("titre.odk"));
    test::EcrireFichier(odk, "Titre\nArtiste\n");
    const QStringList chemins = {
        nouveau, existant, casse, vide, texte, odk, fichiers.filePath(QStringLiteral("Dossier - Album.mp3"))};

    test::ExecutionFenetre execution;
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    // The rows go in once the run has started and before the window is built. The title has no
    // duration yet, so finding 2 later shows that the drop filled it in.
    Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (1, 'A')"));
    Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES (1, 'Existant', 1)"));
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    auto *page = fiche.findChild<TPagePlaylist *>();
    ASSERT_NE(page, nullptr);
    page->Ouvrir();
    ASSERT_TRUE(test::AttendreLignesPlaylist(*page));
    // Qt delivers the drag and drop events of a scrolling view to its viewport, so the test sends
    // them there.
    QWidget *zone = page->Grille()->viewport();
    ASSERT_TRUE(zone->acceptDrops());

    QMimeData donnees;
    QList<QUrl> urls;
    for (const QString &chemin : chemins)
        urls << QUrl::fromLocalFile(chemin);
    // A remote address is the eighth item, and it must be refused although its name looks like a
    // title.
    urls << QUrl(QStringLiteral("https://example.org/D%20-%20Distant.mp3"));
    donnees.setUrls(urls);
    const QPoint point(10, 10);
    // A source that only offers to move its files is turned away.
    QDragEnterEvent deplacement(point, Qt::MoveAction, &donnees, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &deplacement);
    EXPECT_FALSE(deplacement.isAccepted());
    // Offered both, with a move proposed, the drop is a copy.
    QDragEnterEvent entree(point, Qt::CopyAction | Qt::MoveAction, &donnees, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &entree);
    EXPECT_TRUE(entree.isAccepted());
    EXPECT_EQ(entree.dropAction(), Qt::CopyAction);
    QDropEvent depot(QPointF(point), Qt::CopyAction | Qt::MoveAction, &donnees, Qt::LeftButton, Qt::NoModifier);
    // The event arrives proposing a move, so the copy read back below can only come from the
    // handler. A source that is told its files were moved may delete them.
    depot.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(zone, &depot);
    EXPECT_TRUE(depot.isAccepted());
    EXPECT_EQ(depot.dropAction(), Qt::CopyAction);
    ASSERT_TRUE(test::AttendreLignesPlaylist(*page));

    EXPECT_EQ(ligneTitre(QStringLiteral("Nouveau Titre")), QStringLiteral("Nouvel Artiste|2||"));
    EXPECT_EQ(ligneTitre(QStringLiteral("Existant")), QStringLiteral("A|2||"));
    // The section from the third field on leaves out artist and duration. The author comes from
    // the sound TOPE, and the composer stays empty because the broken TCOM is dropped without
    // losing the rest.
    EXPECT_EQ(ligneTitre(QStringLiteral("Etiquette Cassee")).section(u'|', 2), QStringLiteral("Interprete|"));
    // One title was there before, and the new WAV and the MP3 with the broken tag add two.
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT count(*) FROM diffusion_playlist_titres")).toInt(), 3);
    QStringList titres;
    for (int ligne = 0; ligne < page->Grille()->Modele()->rowCount(); ++ligne)
        titres << page->Grille()->Modele()->Valeur(ligne, kColonneTitre);
    EXPECT_TRUE(titres.contains(QStringLiteral("Nouveau Titre"))) << titres.join(u',').toStdString();

    auto *journal = fiche.findChild<QPlainTextEdit *>(QStringLiteral("MemoInfos"));
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->accessibleName(), Texte(1012));
    const QStringList lignes = LignesJournal(journal);
    ASSERT_EQ(lignes.size(), 1);
    // Eight items were dropped: two created, one completed, and five refused, namely the empty
    // MP3, the text file, the .odk, the folder and the remote address. Only the end is compared,
    // which leaves room for what comes before the message.
    EXPECT_TRUE(
        lignes.first().endsWith(QStringLiteral("Fichiers déposés : 2 titre(s) créé(s), 1 complété(s), 5 refusé(s)")))
        << lignes.first().toStdString();
    for (const QString &chemin : chemins)
        EXPECT_TRUE(QFileInfo::exists(chemin)) << chemin.toStdString();

    execution.arreter();
}

} // namespace
