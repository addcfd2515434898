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
    Executer(QStringLiteral("INSERT OR REPLACE INTO `configuration` (`Cle`, `Valeur`) VALUES (?, ?)"), {Cle, Valeur});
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
