/*
 * Address checks that rest on QUrl's parsing: both validators share one test, and the test-button
 * address is built on top of it with the default schemes.
 */
#include "foundation/urls.h"

#include <QUrl>

namespace ondi {

bool URLValide(const QString &url, const QStringList &schemas, bool avecPort)
{
    static const QStringList defaut = {QStringLiteral("http"), QStringLiteral("ftp"), QStringLiteral("https")};
    const QUrl analyse(url);
    if (!analyse.isValid() || analyse.host().isEmpty())
        return false;
    if (!(schemas.isEmpty() ? defaut : schemas).contains(analyse.scheme(), Qt::CaseInsensitive))
        return false;
    return !avecPort || analyse.port() != -1;
}

bool URLValideProtocole(const QString &url, const QString &schema, bool avecPort)
{
    const QString propre = schema.trimmed();
    return URLValide(url, propre.isEmpty() ? QStringList() : QStringList{propre}, avecPort);
}

QString AdresseTestURL(const QString &texte, bool statutSteamcast)
{
    QString adresse = texte.trimmed();
    if (adresse.isEmpty())
        return {};
    if (statutSteamcast) {
        if (!adresse.endsWith(u'/'))
            adresse += u'/';
        adresse += QStringLiteral("status.xml");
    }
    if (!URLValide(adresse))
        adresse.prepend(QStringLiteral("http://"));
    return adresse;
}

} // namespace ondi
