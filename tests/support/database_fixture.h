// A private database for one test: a new temporary folder holding the
// database file, opened with the current schema, then closed, with the registered
// list kinds emptied on the way in and out so that no list bound by one test
// reaches the next.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ondi::test {

// For a test body or a helper that cannot derive from FixtureBase. The
// database is closed when the object goes, even after a failed assertion.
class BaseTemporaire final
{
public:
    explicit BaseTemporaire(const QString &nomFichier = QStringLiteral("test.db"));
    ~BaseTemporaire();
    BaseTemporaire(const BaseTemporaire &) = delete;
    BaseTemporaire &operator=(const BaseTemporaire &) = delete;

    // Points the database at the file in the folder and opens it (creating
    // it the first time); false when the folder or the database failed.
    bool ouvrir();
    // Empties the list registry and closes the database; closing twice is
    // harmless.
    void fermer();

    const QTemporaryDir &dossier() const { return m_dossier; }
    QString chemin() const;

private:
    QTemporaryDir m_dossier;
    QString m_nomFichier;
};

// The fixture of the suites that work on the database: SetUp opens it,
// TearDown closes it. A suite that adds its own steps calls these first in
// SetUp (ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp())) and last in TearDown.
class FixtureBase : public ::testing::Test
{
protected:
    explicit FixtureBase(const QString &nomFichier = QStringLiteral("test.db"));

    void SetUp() override;
    void TearDown() override;

    // The private folder, for files a test keeps beside the database.
    const QTemporaryDir &dossierBase() const { return m_base.dossier(); }

private:
    BaseTemporaire m_base;
};

} // namespace ondi::test
