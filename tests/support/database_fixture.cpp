#include "support/database_fixture.h"

#include "foundation/database.h"
#include "foundation/lists.h"

#include <QDir>
#include <QFileInfo>

namespace ondi::test {

namespace {

// The database layer syncs every commit to disk. On a busy disk a suite of
// many small transactions then takes half a minute instead of a second, and
// nothing these suites check depends on the disk: the folder goes to
// memory-backed storage where the system has one.
QString modeleDossier()
{
    const QFileInfo memoire(QStringLiteral("/dev/shm"));
    const QString parent = memoire.isDir() && memoire.isWritable() ? memoire.filePath() : QDir::tempPath();
    return parent + QStringLiteral("/ondi-base-XXXXXX");
}

} // namespace

BaseTemporaire::BaseTemporaire(const QString &nomFichier)
    : m_dossier(modeleDossier())
    , m_nomFichier(nomFichier)
{
}

BaseTemporaire::~BaseTemporaire()
{
    fermer();
}

bool BaseTemporaire::ouvrir()
{
    if (!m_dossier.isValid())
        return false;
    DefinirCheminBDD(chemin());
    if (!OuvrirBaseDonnees())
        return false;
    RegistreListes().Vider();
    return true;
}

void BaseTemporaire::fermer()
{
    RegistreListes().Vider();
    FermerBaseDonnees();
}

QString BaseTemporaire::chemin() const
{
    return m_dossier.filePath(m_nomFichier);
}

FixtureBase::FixtureBase(const QString &nomFichier)
    : m_base(nomFichier)
{
}

void FixtureBase::SetUp()
{
    ASSERT_TRUE(m_base.dossier().isValid());
    ASSERT_TRUE(m_base.ouvrir()) << "the test database did not open: " << m_base.chemin().toStdString();
}

void FixtureBase::TearDown()
{
    m_base.fermer();
}

} // namespace ondi::test
