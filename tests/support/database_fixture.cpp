#include "support/database_fixture.h"

#include "foundation/database.h"
#include "foundation/lists.h"

namespace ondi::test {

BaseTemporaire::BaseTemporaire(const QString &nomFichier)
    : m_nomFichier(nomFichier)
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
    ServicesListes() = {};
    return true;
}

void BaseTemporaire::fermer()
{
    ServicesListes() = {};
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
