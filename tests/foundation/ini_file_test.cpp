// The INI reader and writer of the settings and language files.
#include "foundation/ini_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

QByteArray lireOctets(const QString &chemin)
{
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void ecrireOctets(const QString &chemin, const QByteArray &octets)
{
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(octets);
}

} // namespace

class FichierIni : public ::testing::Test
{
protected:
    QTemporaryDir dossier;
    QString chemin = dossier.path() + "/ondivelkaster.ini";
};

TEST_F(FichierIni, ReadsLikeTheProfileFiles)
{
    // Windows-1252 bytes: "Général" is 47 E9 6E E9 72 61 6C.
    ecrireOctets(chemin,
                 "; r\xE9glages\r\n"
                 "cle orpheline=avant toute section\r\n"
                 "[G\xE9n\xE9ral]\r\n"
                 "Downloads=120\r\n"
                 "  D\xE9lai envoi serveurs  =   25   \r\n"
                 "Langue=\"English\"\r\n"
                 "Guillemets seuls=\"\r\n"
                 "Apostrophes=' a b '\r\n"
                 "Melange=\"a'\r\n"
                 "ligne abimee sans egal\r\n"
                 "=valeur sans cle\r\n"
                 "[Section ouverte\r\n"
                 "Vide=\r\n"
                 "Downloads=999\r\n"
                 "Entier=12abc\r\n"
                 "Hexa=$1F\r\n"
                 "Negatif=-3\r\n"
                 "Enorme=99999999999\r\n"
                 "[options]\r\n"
                 "PASSWORD=  secret  \r\n"
                 "[G\xC9N\xC9RAL]\r\n"
                 "Langue=second\r\n");
    const TFichierIni ini(chemin);
    EXPECT_TRUE(ini.lisible());

    struct Cas
    {
        const char *section;
        const char *cle;
        QString attendu;
    };
    const Cas cas[] = {
        {"Général", "Downloads", "120"},
        {"GÉNÉRAL", "downloads", "120"}, // ignoring case, accents included
        {"Général", "Délai envoi serveurs", "25"},
        {"général", "DÉLAI ENVOI SERVEURS", "25"},
        {"Général", "Langue", "English"},      // first section of that name wins, quotes dropped
        {"Général", "Guillemets seuls", "\""}, // one quote is not a pair
        {"Général", "Apostrophes", " a b "},   // inside the quotes, blanks stay
        {"Général", "Melange", "\"a'"},
        {"Général", "Vide", ""}, // a damaged "[" line is not a section
        {"Général", "cle orpheline", "absent"},
        {"Général", "", "absent"},
        {"Options", "Password", "secret"},
        {"Manquante", "Downloads", "absent"},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(ini.LireChaine(c.section, c.cle, "absent"), c.attendu) << c.section << " / " << c.cle;

    struct CasEntier
    {
        const char *cle;
        int attendu;
    };
    const CasEntier entiers[] = {
        {"Downloads", 120}, {"Entier", 7}, {"Hexa", 31}, {"Negatif", -3}, {"Enorme", 7}, {"Langue", 7}, {"Absente", 7},
    };
    for (const CasEntier &c : entiers)
        EXPECT_EQ(ini.LireEntier("Général", c.cle, 7), c.attendu) << c.cle;
    EXPECT_TRUE(ini.LireBooleen("Général", "Negatif", false));
    EXPECT_FALSE(ini.LireBooleen("Général", "Vide", false));
    EXPECT_EQ(ini.Sections(), (QStringList{"Général", "options", "GÉNÉRAL"}));

    // A whole section at once, by the same rules, same-named keys in file order.
    const QList<std::pair<QString, QString>> section = {
        {"Downloads", "120"},
        {"Délai envoi serveurs", "25"},
        {"Langue", "English"},
        {"Guillemets seuls", "\""},
        {"Apostrophes", " a b "},
        {"Melange", "\"a'"},
        {"Vide", ""},
        {"Downloads", "999"},
        {"Entier", "12abc"},
        {"Hexa", "$1F"},
        {"Negatif", "-3"},
        {"Enorme", "99999999999"},
    };
    EXPECT_EQ(ini.LireSection("GÉNÉRAL"), section);
    EXPECT_EQ(ini.LireSection("Options"), (QList<std::pair<QString, QString>>{{"PASSWORD", "secret"}}));
    EXPECT_TRUE(ini.LireSection("Manquante").isEmpty());
}

TEST_F(FichierIni, ValuesAreCutAtTheLongestProfileValue)
{
    const QByteArray longue(5000, 'x');
    ecrireOctets(chemin, "[A]\nk=" + longue + "\nk2=\"" + QByteArray(kLongueurMaxValeurIni, 'y') + "\"\n");
    const TFichierIni ini(chemin);
    EXPECT_EQ(ini.LireChaine("A", "k"), QString(kLongueurMaxValeurIni, u'x'));
    // The quotes are dropped before the cut.
    EXPECT_EQ(ini.LireChaine("A", "k2"), QString(kLongueurMaxValeurIni, u'y'));
}

TEST_F(FichierIni, ValidUtf8IsReadAsUtf8AndOtherBytesAsWindows1252)
{
    struct Cas
    {
        QByteArray octets;
        QString attendu;
    };
    const Cas cas[] = {
        {"[A]\nk=caf\xE9 \x80\n", QString::fromUtf8("café €")},
        {"[A]\nk=caf\xC3\xA9 \xE2\x82\xAC\n", QString::fromUtf8("café €")},
        {"\xEF\xBB\xBF[A]\nk=\xC3\xA9\n", QString::fromUtf8("é")},
        // A broken sequence makes the whole file Windows-1252.
        {"[A]\nk=\xC3\xA9\xC3\n", QString::fromUtf8("Ã©Ã")},
    };
    for (const Cas &c : cas) {
        ecrireOctets(chemin, c.octets);
        EXPECT_EQ(TFichierIni(chemin).LireChaine("A", "k"), c.attendu) << c.octets.toHex().constData();
    }
}

TEST_F(FichierIni, MissingOrDamagedFilesReadAsDefaults)
{
    EXPECT_EQ(TFichierIni(dossier.path() + "/absent.ini").LireEntier("Général", "Downloads", 50), 50);

    QByteArray dechets;
    for (int i = 0; i < 4096; ++i)
        dechets += char((i * 7919) % 256);
    dechets += "\n[\0]\n=\n[]\n]=[\n\r\r\n";
    ecrireOctets(chemin, dechets);
    const TFichierIni ini(chemin);
    EXPECT_EQ(ini.LireEntier("Général", "Downloads", 50), 50);

    // A folder in place of the file is unreadable, and never replaced.
    TFichierIni dossierIni(dossier.path());
    EXPECT_FALSE(dossierIni.lisible());
    dossierIni.EcrireChaine("A", "k", "v");
    EXPECT_FALSE(dossierIni.Enregistrer());
}

TEST_F(FichierIni, WritingChangesOnlyTheKeysWritten)
{
    const QByteArray avant = "; fait a la main\r\n"
                             "[G\xE9n\xE9ral]\r\n"
                             "Downloads=80\r\n"
                             "LANGUE=Fran\xE7\x61is\r\n"
                             "\r\n"
                             "[Options]\r\n"
                             "; le greffon\r\n"
                             "Plugin=  /opt/greffon --x  \r\n"
                             "ligne abimee\r\n"
                             "Database=*\r\n";
    ecrireOctets(chemin, avant);
    TFichierIni ini(chemin);
    ini.EcrireChaine("général", "Langue", "English");          // replaced in place, spelling kept from the call
    ini.EcrireChaine("Général", "Délai envoi serveurs", "20"); // added at the end of its section
    ini.SupprimerCle("OPTIONS", "database");
    ini.EcrireChaine("Nouvelle", "Clé", " blancs ");     // new section; blanks survive through quotes
    ini.EcrireChaine("Nouvelle", "Lignes", "a\r\nb\nc"); // line breaks cannot break the file
    ASSERT_TRUE(ini.Enregistrer());

    const QByteArray attendu = "; fait a la main\r\n"
                               "[G\xE9n\xE9ral]\r\n"
                               "Downloads=80\r\n"
                               "Langue=English\r\n"
                               "D\xE9lai envoi serveurs=20\r\n"
                               "\r\n"
                               "[Options]\r\n"
                               "; le greffon\r\n"
                               "Plugin=  /opt/greffon --x  \r\n"
                               "ligne abimee\r\n"
                               "\r\n"
                               "[Nouvelle]\r\n"
                               "Cl\xE9=\" blancs \"\r\n"
                               "Lignes=a b c\r\n";
    EXPECT_EQ(lireOctets(chemin), attendu);

    const TFichierIni relu(chemin);
    EXPECT_EQ(relu.LireChaine("Nouvelle", "Clé"), " blancs ");
    EXPECT_EQ(relu.LireChaine("Options", "Plugin"), "/opt/greffon --x");
    EXPECT_FALSE(relu.CleExiste("Options", "Database"));
}

TEST_F(FichierIni, KeepsTheEncodingItCanAndNeverWritesQuestionMarks)
{
    struct Cas
    {
        QByteArray avant;
        QString valeur;
        QByteArray attendu;
    };
    const Cas cas[] = {
        // New file: Windows-1252 with CR LF.
        {{},
         "Français",
         "[A]\r\nk=Fran\xE7"
         "ais\r\n"},
        // A UTF-8 file stays UTF-8, with its line ends.
        {"[A]\nx=\xC3\xA9\n", "Français",
         "[A]\nx=\xC3\xA9\nk=Fran\xC3\xA7"
         "ais\n"},
        // A character Windows-1252 cannot hold makes the file UTF-8.
        {"[A]\r\n", "Русский", "[A]\r\nk=\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9\r\n"},
    };
    for (const Cas &c : cas) {
        QFile::remove(chemin);
        if (!c.avant.isEmpty())
            ecrireOctets(chemin, c.avant);
        TFichierIni ini(chemin);
        ini.EcrireChaine("A", "k", c.valeur);
        ASSERT_TRUE(ini.Enregistrer());
        EXPECT_EQ(lireOctets(chemin), c.attendu);
        EXPECT_EQ(TFichierIni(chemin).LireChaine("A", "k"), c.valeur);
    }
}

TEST_F(FichierIni, AFileThatCannotBeWrittenIsReported)
{
    TFichierIni ini(dossier.path() + "/absent/ondivelkaster.ini");
    ini.EcrireChaine("Général", "Langue", "English");
    EXPECT_FALSE(ini.Enregistrer());
}
