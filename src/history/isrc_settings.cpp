/*
 * Ties the settings record to its configuration keys, writes those keys on demand, and converts
 * the column widths between text and numbers. EcrireReglagesFicheISRC walks the same key list as
 * ClesConfigurationFicheISRC returns, so a setting added there is also written here.
 */
#include "history/isrc_settings.h"

#include <algorithm>
#include <climits>

namespace ondi {

TClesConfiguration ClesConfigurationFicheISRC(TReglagesFicheISRC &r)
{
    TClesConfiguration cles;
    cles.push_back(CleEntiere(QStringLiteral("Fiche ISRC - Width"), r.Largeur, 450, 1, INT_MAX));
    cles.push_back(CleEntiere(QStringLiteral("Fiche ISRC - Height"), r.Hauteur, 455, 1, INT_MAX));
    cles.push_back(CleEntiere(QStringLiteral("Fiche ISRC - Top"), r.Haut, -1, INT_MIN, INT_MAX));
    cles.push_back(CleEntiere(QStringLiteral("Fiche ISRC - Left"), r.Gauche, -1, INT_MIN, INT_MAX));
    cles.push_back(CleTexte(QStringLiteral("Fiche ISRC - Largeurs"), r.Largeurs));
    cles.push_back(CleTexte(QStringLiteral("Fiche ISRC - Dossier"), r.Dossier));
    return cles;
}

void EcrireReglagesFicheISRC(TReglagesFicheISRC &reglages)
{
    for (const TCleConfiguration &cle : ClesConfigurationFicheISRC(reglages))
        cle.ecrire();
}

QList<int> LargeursFicheISRC(const QString &texte, int minimum, int maximum)
{
    static const QList<int> defauts{80, 190, 190, 120, 150, 150, 150, 150};
    const QStringList morceaux = texte.split(u'|');
    QList<int> largeurs;
    for (int i = 0; i < defauts.size(); ++i) {
        bool ok = false;
        // Past the end of the text value(i) gives an empty string, whose conversion fails, so a
        // short or empty text falls back to the defaults.
        const int lue = morceaux.value(i).trimmed().toInt(&ok);
        // std::clamp needs ordered bounds, so maximum is raised to minimum when below it. Defaults
        // are limited too: with a maximum of 150, 190 becomes 150.
        largeurs << std::clamp(ok ? lue : defauts[i], minimum, std::max(minimum, maximum));
    }
    return largeurs;
}

QString TexteLargeursFicheISRC(const QList<int> &largeurs)
{
    QString texte;
    for (int l : largeurs)
        texte += QString::number(l) + u'|';
    return texte;
}

} // namespace ondi
