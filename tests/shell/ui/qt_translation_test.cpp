// Qt's own texts (standard buttons, dialogs) in the interface's language,
// from the translations Qt ships, as the start installs them.
#include "shell/ui/application.h"

#include <QAbstractButton>
#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Gives the label without its mnemonic marker, so "&Yes" compares as "Yes" wherever a translation
// puts the ampersand. A button the box lacks yields "(none)", which fails the comparison with a
// readable value instead of dereferencing null.
QString texteBouton(const QMessageBox &boite, QMessageBox::StandardButton bouton)
{
    // text() returns a copy, so remove() leaves the button's own label and shortcut alone.
    return boite.button(bouton) ? boite.button(bouton)->text().remove(u'&') : QStringLiteral("(none)");
}

} // namespace

TEST(TraductionQt, LesBoutonsStandardSuiventLaLangueDeLInterface)
{
    const QString fichier = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_fr.qm");
    // Only French is required; the German step below has its own check and is passed over when its
    // file is absent.
    if (!QFile::exists(fichier))
        GTEST_SKIP() << "Qt's French translation is not installed (" << qPrintable(fichier)
                     << ", Debian package qt6-translations-l10n; scripts/setup installs it)";
    auto *app = qobject_cast<ApplicationOndivelkaster *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);

    // The start's language.
    ASSERT_TRUE(app->InstallerTraductionQt(QStringLiteral("fr")));
    {
        // Built after the installation because a box takes its button texts when they are created;
        // it is never shown, only read.
        QMessageBox question(QMessageBox::Question, QStringLiteral("Ondivelkaster"), QStringLiteral("?"),
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(texteBouton(question, QMessageBox::Yes), QStringLiteral("Oui"));
        EXPECT_EQ(texteBouton(question, QMessageBox::No), QStringLiteral("Non"));
        EXPECT_EQ(texteBouton(question, QMessageBox::Cancel), QStringLiteral("Annuler"));
    }

    // Another language replaces French; one Qt has no translation for
    // leaves none behind (Qt's own English).
    if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm"))) {
        ASSERT_TRUE(app->InstallerTraductionQt(QStringLiteral("de")));
        QMessageBox question(QMessageBox::Question, QStringLiteral("Ondivelkaster"), QStringLiteral("?"),
                             QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(texteBouton(question, QMessageBox::Yes), QStringLiteral("Ja"));
    }
    // Whichever language was installed last must go: a leftover translator would make the final
    // label "Ja", or "Oui" where the German step did not run.
    EXPECT_FALSE(app->InstallerTraductionQt(QStringLiteral("xx")));
    QMessageBox question(QMessageBox::Question, QStringLiteral("Ondivelkaster"), QStringLiteral("?"),
                         QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(texteBouton(question, QMessageBox::Yes), QStringLiteral("Yes"));
}
