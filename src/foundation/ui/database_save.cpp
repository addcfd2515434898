#include "foundation/ui/database_save.h"

#include "foundation/database.h"
#include "foundation/database_snapshots.h"
#include "foundation/texts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace ondi {
namespace {

// A file that does not exist yet has no canonical path: its folder has.
QString cheminCanonique(const QString &chemin)
{
    const QFileInfo info(chemin);
    if (info.exists())
        return info.canonicalFilePath();
    const QString dossier = info.absoluteDir().canonicalPath();
    return dossier.isEmpty() ? QString() : dossier + u'/' + info.fileName();
}

} // namespace

bool EstFichierBase(const QString &chemin, const QString &cheminBDD)
{
    const QString a = cheminCanonique(chemin);
    return !a.isEmpty() && a == cheminCanonique(cheminBDD);
}

QString FiltreBaseDonnees()
{
    // "*.*" would hide the files without an extension here.
    return Texte(257).trimmed() + QStringLiteral(" (*.db);;")
        + Texte(121).trimmed().replace(QStringLiteral("*.*"), QStringLiteral("*"));
}

bool SauvegarderBaseDonnees(const TSauvegardeBaseDonnees &sauvegarde)
{
    const QString fichier = sauvegarde.ChoisirFichier
        ? sauvegarde.ChoisirFichier(sauvegarde.Dossier)
        : QFileDialog::getSaveFileName(sauvegarde.Parent, QString(), sauvegarde.Dossier, FiltreBaseDonnees());
    if (fichier.isEmpty())
        return false;
    const auto signaler = [&sauvegarde] {
        const QString texte = u'\r' + Texte(183);
        if (sauvegarde.Signaler)
            sauvegarde.Signaler(texte);
        else
            QMessageBox::critical(sauvegarde.Parent, QApplication::applicationName(), texte.trimmed());
    };
    if (EstFichierBase(fichier, CheminBDD())) {
        signaler();
        return false;
    }
    QApplication::processEvents();
    if (sauvegarde.EnregistrerParametres)
        sauvegarde.EnregistrerParametres();
    if (!CopierBaseDonneesOuverteDatee(fichier)) {
        signaler();
        return false;
    }
    const QString texte = u'\r' + Texte(182);
    if (sauvegarde.Informer)
        sauvegarde.Informer(texte);
    else
        QMessageBox::information(sauvegarde.Parent, QApplication::applicationName(), texte.trimmed());
    return true;
}

} // namespace ondi
