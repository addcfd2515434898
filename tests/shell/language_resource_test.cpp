// The languages shipped with the program: installed as the language file in
// Windows-1252, every numbered text has an English and a Spanish wording that
// keeps the placeholders its users fill, and the two sections apply.
#include "foundation/encodings.h"
#include "foundation/ini_file.h"
#include "foundation/texts.h"
#include "shell/embedded_resources.h"
#include "shell/language.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// The placeholders a text carries, as a sorted list: the format fields "%s"
// and "%d" of FormaterSansErreur, and the "%", "$" and "§" replaced by their
// users.
QStringList placeholders(const QString &texte)
{
    static const QRegularExpression motif(QStringLiteral("%[sd]|[%$§]"));
    QStringList trouves;
    for (auto it = motif.globalMatch(texte); it.hasNext();)
        trouves << it.next().captured();
    trouves.sort();
    return trouves;
}

// Every number a language carries: the file's STRING1 to STRING647 and this
// build's own numbers above them.
QList<int> numerosTraduits()
{
    QList<int> numeros;
    for (int n = 1; n <= kNombreTextesFichier; ++n)
        numeros << n;
    for (const int n : NumerosTextesFrancais())
        if (n > kNombreTextesFichier)
            numeros << n;
    return numeros;
}

class LanguesLivrees : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitialiserRessources();
        ASSERT_TRUE(m_dossier.isValid());
        m_chemin = m_dossier.filePath(QStringLiteral("ondivelkaster.lng"));
        ASSERT_NO_THROW(InstallerRessourceLangue(m_chemin));
    }

    QTemporaryDir m_dossier;
    QString m_chemin;
};

TEST_F(LanguesLivrees, TheFileIsWindows1252AndHoldsEnglishAndSpanishOnly)
{
    QFile fichier(m_chemin);
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    // Every character of the shipped texts has its Windows-1252 byte: none
    // was turned into "?" on the way.
    EXPECT_EQ(DepuisAnsi(fichier.readAll()), RessourceLangue());

    const TFichierIni ini(m_chemin);
    EXPECT_EQ(ini.Sections(), QStringList({QStringLiteral("English"), QStringLiteral("Español")}));
}

TEST_F(LanguesLivrees, EveryTextHasItsWordingWithTheFrenchPlaceholders)
{
    const TFichierIni ini(m_chemin);
    QStringList fautes;
    for (const QString &section : {QStringLiteral("English"), QStringLiteral("Español")}) {
        const TValeursSection valeurs(ini, section);
        for (const char *cle : {"TRANSLATION_NAME", "DATE1", "DATE2"})
            if (valeurs.Valeur(QLatin1String(cle)).isEmpty())
                fautes << section + ": " + cle + " is empty";
        for (int n = 1; n <= 7; ++n)
            if (valeurs.Valeur(QStringLiteral("SUPPORT%1").arg(n)).trimmed().isEmpty())
                fautes << section + QStringLiteral(": SUPPORT%1 is empty").arg(n);
        // The genre labels stay French in the shipped languages.
        for (int n = 1; n <= 41; ++n)
            if (!valeurs.Valeur(QStringLiteral("GENRE%1").arg(n)).isNull())
                fautes << section + QStringLiteral(": GENRE%1 should not be there").arg(n);

        for (const int n : numerosTraduits()) {
            const QString francais = TexteFrancais(n);
            const QString traduit = valeurs.Valeur(QStringLiteral("STRING%1").arg(n));
            if (francais.trimmed().isEmpty())
                fautes << QStringLiteral("STRING%1 has no built-in French text").arg(n);
            else if (traduit.trimmed().isEmpty())
                fautes << section + QStringLiteral(": STRING%1 is empty").arg(n);
            else if (placeholders(traduit) != placeholders(francais))
                fautes << section
                        + QStringLiteral(": STRING%1 placeholders %2, French %3")
                              .arg(n)
                              .arg(placeholders(traduit).join(u' '), placeholders(francais).join(u' '));
        }
    }
    fautes.removeDuplicates();
    EXPECT_TRUE(fautes.isEmpty()) << fautes.size() << " faults:\n" << fautes.join(u'\n').toStdString();
}

TEST_F(LanguesLivrees, EachShippedLanguageAppliesItsOwnDatesAndNames)
{
    const TFichierIni ini(m_chemin);
    struct Cas
    {
        const char *section;
        const char *date;
        const char *lundi;
        const char *valider;
    };
    for (const Cas &cas :
         {Cas{"English", "YYYY/MM/DD", "Monday", "Save"}, Cas{"Español", "DD/MM/YYYY", "Lunes", "Validar"}}) {
        const TSectionLangue section = LireSectionLangue(ini, QString::fromUtf8(cas.section));
        EXPECT_EQ(section.FormatDateCourt, QString::fromUtf8(cas.date)) << cas.section;
        EXPECT_EQ(section.Textes.at(0), QString::fromUtf8(cas.lundi)) << cas.section;
        EXPECT_EQ(section.Textes.at(68), QString::fromUtf8(cas.valider)) << cas.section;
        // This build's own texts come from the section too, where it has them.
        for (const int n : numerosTraduits())
            if (n > kNombreTextesFichier) {
                EXPECT_TRUE(section.TextesPropres.contains(n)) << cas.section << " STRING" << n;
            }
    }
}

} // namespace
