/*
 * Prepares, starts and takes down a run of the program, with one flag recording that a start was
 * attempted.
 */
#include "support/started_run.h"

#include "foundation/database.h"
#include "foundation/ini_file.h"
#include "foundation/platform/program.h"
#include "shell/data_folder.h"
#include "shell/settings.h"

#include <QDir>

namespace ondi::test {

ExecutionProgramme::ExecutionProgramme()
{
    InitialiserDossierDonnees();
    m_programme = std::make_unique<TProgramme>();
}

ExecutionProgramme::~ExecutionProgramme()
{
    // Virtual calls in a base destructor do not reach a derived etapesFenetres: a class that adds
    // window steps must call arreter() in its own destructor.
    arreter();
    m_programme.reset();
    FermerBaseDonnees();
}

QString ExecutionProgramme::cheminBase()
{
    return DossierDonnees() + NomExecutable() + QStringLiteral(".db");
}

void ExecutionProgramme::preparerBase(const std::function<void()> &remplir)
{
    ASSERT_TRUE(QDir().mkpath(DossierDonnees()));
    DefinirCheminBDD(cheminBase());
    ASSERT_TRUE(OuvrirBaseDonnees());
    remplir();
    FermerBaseDonnees();
}

void ExecutionProgramme::preparerParametres(const std::function<void(TFichierIni &)> &remplir)
{
    ASSERT_TRUE(QDir().mkpath(DossierDonnees()));
    TFichierIni ini(CheminFichierParametres());
    remplir(ini);
    ASSERT_TRUE(ini.Enregistrer());
}

TResultatDemarrage ExecutionProgramme::demarrer()
{
    // Set before the call, so a start that fails or throws is still taken down.
    m_demarre = true;
    return m_programme->Demarrer();
}

void ExecutionProgramme::arreter()
{
    if (m_demarre && !m_programme->Arrete())
        m_programme->Arreter(etapesFenetres());
}

} // namespace ondi::test
