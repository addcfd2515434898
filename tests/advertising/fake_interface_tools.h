// Stand-ins for the break driver's file tools, for the tests of the
// advertising configuration: generic names ("?" numbered, "_?" appended
// when the pattern has none, ".mp3" when it has no extension), a "silent"
// file holding BLANC, and playlists written as PLS lines (or M3U paths),
// each write counted.
#pragma once

#include "advertising/ad_config_rules.h"
#include "support/environment.h"

#include <QDir>
#include <QFileInfo>

namespace ondi::test {

inline QString NomGeneriqueSimple(const QString &modele, int numero, bool intro, bool fin)
{
    QString m = modele.trimmed().isEmpty() ? QStringLiteral("pub_") : modele.trimmed();
    if (!m.contains(u'?')) {
        const qsizetype point = m.lastIndexOf(u'.');
        QString base = point < 0 ? m : m.left(point);
        const QString extension = point < 0 ? QString() : m.mid(point);
        if (!base.endsWith(u'_'))
            base += u'_';
        m = base + u'?' + extension;
    }
    m.replace(u'?', intro ? QStringLiteral("0") : fin ? QStringLiteral("99") : QString::number(numero));
    if (!m.contains(u'.'))
        m += QStringLiteral(".mp3");
    return m;
}

inline QStringList PlaylistSimple(bool m3u, const QStringList &fichiers)
{
    if (m3u)
        return fichiers;
    QStringList lignes{QStringLiteral("[Playlist]")};
    for (int i = 0; i < fichiers.size(); ++i)
        lignes.append(QStringLiteral("File%1=%2").arg(i).arg(fichiers.at(i)));
    lignes.append(QStringLiteral("NumberOfEntries=%1").arg(fichiers.size()));
    lignes.append(QStringLiteral("NextIndex=0"));
    return lignes;
}

// ecritures (may be null) receives the path of every playlist written.
inline TOutilsInterfacePublicites OutilsSimples(QStringList *ecritures)
{
    TOutilsInterfacePublicites outils;
    outils.NomGenerique = NomGeneriqueSimple;
    outils.CreerFichierBlanc = [](const QString &dossier, const QString &nom) {
        if (QFileInfo(dossier).isDir())
            EcrireFichier(QDir(dossier).filePath(nom), QByteArrayLiteral("BLANC"));
    };
    outils.EcrirePlaylistPublicites = [ecritures](const QString &chemin, const QStringList &fichiers) {
        if (ecritures)
            ecritures->append(chemin);
        const bool m3u = chemin.endsWith(QStringLiteral(".m3u"), Qt::CaseInsensitive);
        EcrireFichier(chemin, PlaylistSimple(m3u, fichiers).join(QStringLiteral("\r\n")).toUtf8());
    };
    outils.ConstruirePlaylist = PlaylistSimple;
    return outils;
}

} // namespace ondi::test
