/*
 * Works out and keeps the run's data folder. InitialiserDossierDonnees or DefinirDossierDonnees
 * fills the single shared string, and DossierDonnees returns it empty until one of them has run.
 */
#include "shell/data_folder.h"

#include "foundation/checksums.h"
#include "foundation/files.h"
#include "foundation/platform/folders.h"
#include "foundation/platform/program.h"

namespace ondi {
namespace {
QString g_dossierDonnees;
}

QString CalculerDossierDonnees(const QString &dossierApplication, const QString &dossierProgramme)
{
    QString dossier = CheminLong(dossierProgramme);
    if (dossier.isEmpty())
        dossier = dossierProgramme;
    if (!dossier.endsWith(u'/'))
        dossier += u'/';
    // Upper-casing lets spellings that differ only in case share a key: "/opt/App/" is summed as
    // "/OPT/APP/".
    const QString cle = CRC32EnHexa(CRC32Chaine(dossier.trimmed().toUpper()));
    QString racine = dossierApplication;
    if (!racine.endsWith(u'/'))
        racine += u'/';
    return racine + QLatin1String(kNomProduit) + u'/' + cle + u'/';
}

QString DossierDonnees()
{
    return g_dossierDonnees;
}

void InitialiserDossierDonnees()
{
    g_dossierDonnees = CalculerDossierDonnees(DossierSpecial(Dossier::DonneesApplication), DossierExecutable());
}

void DefinirDossierDonnees(const QString &dossier)
{
    g_dossierDonnees = dossier.endsWith(u'/') ? dossier : dossier + u'/';
}

} // namespace ondi
