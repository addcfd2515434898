/*
 * Checks the argument list built for lame by joining it with "|" and comparing it with a
 * written-out line under three default locales, then checks that the encoder path, if one is
 * found, is absolute and executable.
 */
#include "media/recording_engine.h"

#include <QFileInfo>
#include <QLocale>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

struct CasArguments
{
    int echantillonnage;
    int canaux;
    int bitrate;
    const char *attendu;
};

// The rate goes to lame in kHz with a "." whatever the locale, and the path is
// one argument however it is spelled: nothing is ever parsed by a shell.
TEST(ArgumentsEncodeur, RateInKilohertzAndPathAsOneArgument)
{
    // Trailing zeros are dropped: 44100 gives 44.1 and 48000 gives 48. Only mono adds "-m" and
    // "m".
    const CasArguments cas[] = {
        {22050, 1, 80, "-r|-s|22.05|-m|m|--cbr|-b|80|-|/tmp/a b \"$(x)\".mp3"},
        {44100, 2, 128, "-r|-s|44.1|--cbr|-b|128|-|/tmp/a b \"$(x)\".mp3"},
        {48000, 2, 320, "-r|-s|48|--cbr|-b|320|-|/tmp/a b \"$(x)\".mp3"},
        {24000, 1, 96, "-r|-s|24|-m|m|--cbr|-b|96|-|/tmp/a b \"$(x)\".mp3"},
        {32000, 2, 224, "-r|-s|32|--cbr|-b|224|-|/tmp/a b \"$(x)\".mp3"},
    };
    // A default-constructed QLocale copies the current default, which is shared by the whole
    // process and so is put back at the end.
    const QLocale precedente;
    // French and German write decimals with a comma, which would show up as "22,05".
    for (const QLocale &locale :
         {QLocale(QLocale::C), QLocale(QLocale::French, QLocale::France), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        for (const CasArguments &c : cas) {
            TParametresEnregistrement p;
            p.Fichier = QStringLiteral("/tmp/a b \"$(x)\".mp3");
            p.Echantillonnage = c.echantillonnage;
            p.Canaux = c.canaux;
            p.Bitrate = c.bitrate;
            EXPECT_EQ(ArgumentsEncodeur(p).join('|'), QString::fromUtf8(c.attendu))
                << locale.name().toStdString() << " " << c.echantillonnage;
        }
    }
    QLocale::setDefault(precedente);
}

TEST(ArgumentsEncodeur, EncoderFoundByAbsolutePath)
{
    const QString chemin = CheminEncodeur();
    if (chemin.isEmpty())
        GTEST_SKIP() << "lame is not installed";
    EXPECT_TRUE(QFileInfo(chemin).isAbsolute()) << chemin.toStdString();
    EXPECT_TRUE(QFileInfo(chemin).isExecutable()) << chemin.toStdString();
}

} // namespace
