// The crossfading page's work without widgets: which files of a folder are
// listed and with what mark, what a typed or measured value writes, the
// preview's bar, and a rename that never replaces another file.
#include "media/overlap.h"
#include "support/environment.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// The default locale for one test: the mark follows the system's separator.
class LocaleTemporaire
{
public:
    explicit LocaleTemporaire(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleTemporaire() { QLocale::setDefault(m_avant); }

private:
    QLocale m_avant;
};

class Overlap : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dossier.isValid()); }
    QString Fichier(const QString &nom, const QByteArray &contenu = "audio")
    {
        const QString chemin = m_dossier.filePath(nom);
        test::EcrireFichier(chemin, contenu);
        return chemin;
    }
    QStringList Noms(const QList<TFichierOverlap> &fichiers)
    {
        QStringList noms;
        for (const TFichierOverlap &f : fichiers)
            noms << QFileInfo(f.Chemin).fileName() + u'=' + f.Valeur;
        return noms;
    }
    QTemporaryDir m_dossier;
    LocaleTemporaire m_locale{QLocale::c()};
};

TEST_F(Overlap, TheScanListsNonEmptyMusicFilesSortedIgnoringCaseWithTheirMark)
{
    Fichier("b.MP3");
    Fichier("a.wav");
    Fichier("empty.mp3", QByteArray());
    Fichier("x.txt");
    Fichier("y.wma");
    Fichier("C - Titre~4,50.ogg");
    Fichier("d~x.aiff");
    ASSERT_TRUE(QDir(m_dossier.path()).mkdir("dossier.mp3"));

    EXPECT_EQ(Noms(ScannerDossierOverlap(m_dossier.path(), false)),
              (QStringList{"a.wav=", "b.MP3=", "C - Titre~4,50.ogg=4.5", "d~x.aiff="}));
    EXPECT_EQ(Noms(ScannerDossierOverlap(m_dossier.path(), true)),
              (QStringList{"a.wav=", "b.MP3=", "C - Titre~4,50.ogg=4.5", "d~x.aiff=", "y.wma="}));
    EXPECT_TRUE(ScannerDossierOverlap(m_dossier.filePath("absent"), true).isEmpty());
    EXPECT_TRUE(ScannerDossierOverlap(QString(), true).isEmpty());
}

TEST_F(Overlap, ValuesTypedOrTakenAtThePositionFollowTheSystemSeparator)
{
    struct Cas
    {
        const char *saisie;
        const char *point;   // under a "." locale
        const char *virgule; // under a "," locale
    };
    // Six characters or more remove the mark, even for a number.
    const Cas cas[] = {{"12.34", "12.34", "12,34"},
                       {"12.345", "", ""},
                       {" 7 ", "7", "7"},
                       {"4,5", "4.5", "4,5"},
                       {"-1", "", ""},
                       {"abc", "", ""},
                       {"", "", ""}};
    for (const Cas &c : cas) {
        EXPECT_EQ(ValeurSaisieOverlap(QString::fromUtf8(c.saisie)), QString::fromUtf8(c.point)) << c.saisie;
        LocaleTemporaire francais(QLocale(QLocale::French, QLocale::France));
        EXPECT_EQ(ValeurSaisieOverlap(QString::fromUtf8(c.saisie)), QString::fromUtf8(c.virgule)) << c.saisie;
    }

    // The time left, truncated to a tenth: never more than is left.
    EXPECT_EQ(ValeurRestanteOverlap(100.0, 87.66), "12.3");
    EXPECT_EQ(ValeurRestanteOverlap(10.0, 10.0), "0");
    EXPECT_EQ(ValeurRestanteOverlap(10.0, 12.0), "0");
    LocaleTemporaire francais(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(ValeurRestanteOverlap(61.0, 55.25), "5,7");
}

TEST_F(Overlap, PreviewBarAndPositionLabel)
{
    // length + 0.5 rounded with halves to even.
    EXPECT_EQ(MaximumBarreOverlap(2.0), 2);
    EXPECT_EQ(MaximumBarreOverlap(3.0), 4);
    EXPECT_EQ(MaximumBarreOverlap(3.2), 4);
    EXPECT_DOUBLE_EQ(DebutLectureOverlap(60.0, 2.0), 58.0);
    EXPECT_DOUBLE_EQ(DebutLectureOverlap(5.0, 10.0), 0.0); // shorter than its mark
    EXPECT_EQ(FormaterMinutesSecondes(0), "0:00");
    EXPECT_EQ(FormaterMinutesSecondes(75), "1:15");
    EXPECT_EQ(FormaterMinutesSecondes(600), "10:00");
}

TEST_F(Overlap, TheRenameWritesTheMarkAndNeverReplacesAnotherFile)
{
    const QString a4 = Fichier("A~4.mp3", "quatre");
    const TRenommageOverlap cinq = RenommerOverlap(a4, "5");
    ASSERT_TRUE(cinq.Reussi);
    EXPECT_EQ(cinq.Chemin, m_dossier.filePath("A~5.mp3"));
    EXPECT_EQ(test::LireFichier(cinq.Chemin), "quatre");
    EXPECT_FALSE(QFile::exists(a4));

    // A~5.mp3 is taken: the other file keeps its name and both keep their
    // sound.
    const QString b = Fichier("A~6.mp3", "six");
    const TRenommageOverlap conflit = RenommerOverlap(b, "5");
    EXPECT_FALSE(conflit.Reussi);
    EXPECT_EQ(conflit.Chemin, b);
    EXPECT_EQ(test::LireFichier(b), "six");
    EXPECT_EQ(test::LireFichier(m_dossier.filePath("A~5.mp3")), "quatre");

    // No value removes the mark; the same name is no rename at all.
    const TRenommageOverlap sans = RenommerOverlap(b, QString());
    ASSERT_TRUE(sans.Reussi);
    EXPECT_EQ(sans.Chemin, m_dossier.filePath("A.mp3"));
    const TRenommageOverlap meme = RenommerOverlap(sans.Chemin, QString());
    EXPECT_TRUE(meme.Reussi);
    EXPECT_EQ(meme.Chemin, sans.Chemin);

    EXPECT_FALSE(RenommerOverlap(m_dossier.filePath("absent~1.mp3"), "2").Reussi);
}

} // namespace
