/*
 * Copies a Qt resource to a file on disk, reporting each failure by throwing through one helper.
 * The resource is read whole before the destination is touched, so a missing resource leaves an
 * existing file in place.
 */
#include "foundation/platform/resources.h"

#include <QFile>
#include <QFileInfo>

#include <string>

namespace ondi {
namespace {

[[noreturn]] void echec(const char *quoi, const QString &sujet)
{
    throw ErreurRessource(std::string(quoi) + ": " + sujet.toStdString());
}

} // namespace

void ExtraireRessource(const QString &nomRessource, const QString &typeRessource, const QString &fichier)
{
    // Neither part may climb out of its resource folder.
    if (nomRessource.isEmpty() || typeRessource.isEmpty() || nomRessource.contains(u'/')
        || typeRessource.contains(u'/'))
        echec("invalid resource name", typeRessource + u'/' + nomRessource);
    QFile source(QStringLiteral(":/") + typeRessource + u'/' + nomRessource);
    if (!source.open(QIODevice::ReadOnly))
        echec("resource not found", typeRessource + u'/' + nomRessource);
    const QByteArray donnees = source.readAll();

    const QFileInfo info(fichier);
    // exists() follows links and is false for a dangling one, hence the second test; remove()
    // deletes the link, not its target.
    if ((info.exists() || info.isSymLink()) && !QFile::remove(fichier))
        echec("cannot delete the existing file", fichier);

    QFile cible(fichier);
    // NewOnly makes the opening fail if something has reappeared at that path.
    if (!cible.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        echec("cannot create the file", fichier);
    const bool ecrit = cible.write(donnees) == donnees.size() && cible.flush();
    cible.close();
    // Checked after close().
    if (!ecrit || cible.error() != QFileDevice::NoError) {
        QFile::remove(fichier);
        echec("cannot write the file", fichier);
    }
}

} // namespace ondi
