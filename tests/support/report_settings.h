// The report settings the whole-run tests give a large history: the station's
// name, a SACEM declaration of its last twenty days into a folder, and the
// custom report grouped by title into a CSV file.
#pragma once

#include "foundation/dates.h"
#include "history/custom_report.h"
#include "history/general_report.h"
#include "shell/program_core.h"
#include "support/large_database.h"

#include <QString>

namespace ondi::test {

inline void ReglerRapportsGrandeBase(TProgramme &programme, const TGrandeBase &grande, const QString &dossierSACEM,
                                     const QString &rapportPerso)
{
    programme.ReglagesShell().NomRadio = QStringLiteral("Radio Test");
    TRapportGlobal &rapport = programme.Historique().RapportGlobal;
    rapport.Reglages.CodeSACEM = QStringLiteral("ABC");
    rapport.Reglages.RepertoireSACEM = dossierSACEM;
    rapport.Reglages.Debut = DebutJour(grande.DernierePassage - 20 * 86400);
    rapport.Reglages.Fin = DebutJour(grande.DernierePassage);
    rapport.ReglagesPerso.Regroupement = kRegroupementTitre;
    rapport.ReglagesPerso.Classement = CodeTriDefaut(kRegroupementTitre);
    rapport.ReglagesPerso.Fichier = rapportPerso;
}

} // namespace ondi::test
