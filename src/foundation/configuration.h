// The settings kept in the `configuration` table: text values under French
// keys; integers in decimal, booleans as "-1" (true) and "0" (false). Every
// accessor works on the open connection and throws ErreurBase on an error of
// the connection.
#pragma once

#include <QString>

namespace ondi {

QString LireConfiguration(const QString &Cle, const QString &Defaut = {});
int LireConfigurationEntier(const QString &Cle, int Defaut);
bool LireConfigurationBooleen(const QString &Cle, bool Defaut);
void EcrireConfiguration(const QString &Cle, const QString &Valeur);
void EcrireConfigurationEntier(const QString &Cle, int Valeur);
void EcrireConfigurationBooleen(const QString &Cle, bool Valeur);
void SupprimerConfiguration(const QString &Cle);

} // namespace ondi
