#include "foundation/files.h"

#include "french_locale_fixture.h"

using namespace ondi;

namespace {

class NomsDepuisModele : public test::SousLocaleFrancaise
{
};

} // namespace

TEST_F(NomsDepuisModele, PartiesDateExtensionEtCaracteres)
{
    const QDateTime lundi(QDate(2026, 12, 14), QTime(13, 5, 9));
    struct Cas
    {
        const char *modele;
        bool seulementBarre;
        const char *extension;
        const char *attendu;
    };
    const Cas cas[] = {
        {"Emission \\yyyy-mm-dd\\", false, "mp3", "Emission 2026-12-14.mp3"},
        {"\\yyyy\\\\mm\\", false, "", "202612"},
        {"http://h/\\yyyy\\.mp3", true, "", "http://h/2026.mp3"},
        {"http://h/\\yyyy\\.mp3", false, "", "httph2026.mp3"},
        {"Journal sans date", false, ".MP3", "Journal sans date.mp3"},
        // A lone last backslash goes; "w" is the ISO week.
        {"Semaine \\ww\\ fin\\", false, "", "Semaine 5151 fin"},
        {"\\hh\"h\"nn\\ direct", false, "ogg", "13h05 direct.ogg"},
        // The date text is not scanned again, and its separators are
        // forbidden in a file name.
        {"\\dd/mm\\", false, "", "1412"},
        {"\\\\x", false, "", "x"},
        {"  A:B*?<>|  ", false, "", "AB"},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(NomFichierDepuisModele(QString::fromUtf8(c.modele), c.seulementBarre, QString::fromUtf8(c.extension),
                                         lundi),
                  QString::fromUtf8(c.attendu))
            << c.modele;
}
