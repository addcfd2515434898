// The data folder: everything the program keeps lies in
// <application data>/Ondivelkaster/<CRC-32 of the program folder>/, so two
// installations in different folders keep separate data and one folder always
// finds its data again.
#pragma once

#include "foundation/platform/program.h"

#include <QString>

namespace ondi {

// The data folder for a program folder, with its final "/". The checksum is
// taken over the long form of the program folder with its final "/",
// trimmed and upper-cased (an unresolvable folder is taken as given).
QString CalculerDossierDonnees(const QString &dossierApplication, const QString &dossierProgramme);

// The data folder of this run (computed once at start, before anything else).
QString DossierDonnees();
void InitialiserDossierDonnees();
// When the data folder cannot be created, the program folder serves.
void DefinirDossierDonnees(const QString &dossier);

} // namespace ondi
