#include "foundation/configuration.h"

#include "foundation/database.h"

namespace ondi {

QString LireConfiguration(const QString &Cle, const QString &Defaut)
{
    Requete requete(QStringLiteral("SELECT `Valeur` FROM `configuration` WHERE `Cle` = ? LIMIT 1"));
    requete.lier(1, Cle);
    if (!requete.suivante())
        return Defaut;
    return requete.texte(0);
}

int LireConfigurationEntier(const QString &Cle, int Defaut)
{
    bool ok = false;
    const int valeur = LireConfiguration(Cle, QString::number(Defaut)).trimmed().toInt(&ok);
    return ok ? valeur : Defaut;
}

bool LireConfigurationBooleen(const QString &Cle, bool Defaut)
{
    return LireConfigurationEntier(Cle, Defaut ? -1 : 0) != 0;
}

void EcrireConfiguration(const QString &Cle, const QString &Valeur)
{
    // An unchanged value is not written again: a save that changes nothing
    // leaves the database file as it was, time included (a snapshot of it
    // is then recognised as current).
    Executer(QStringLiteral("INSERT OR REPLACE INTO `configuration` (`Cle`, `Valeur`) SELECT ?, ? WHERE NOT EXISTS "
                            "(SELECT 1 FROM `configuration` WHERE `Cle` = ? AND `Valeur` IS ?)"),
             {Cle, Valeur, Cle, Valeur});
}

void EcrireConfigurationEntier(const QString &Cle, int Valeur)
{
    EcrireConfiguration(Cle, QString::number(Valeur));
}

void EcrireConfigurationBooleen(const QString &Cle, bool Valeur)
{
    EcrireConfigurationEntier(Cle, Valeur ? -1 : 0);
}

void SupprimerConfiguration(const QString &Cle)
{
    Executer(QStringLiteral("DELETE FROM `configuration` WHERE `Cle` = ?"), {Cle});
}

} // namespace ondi
