#include "foundation/ui/database_save.h"

#include "foundation/database.h"
#include "foundation/database_copy_worker.h"
#include "foundation/texts.h"
#include "foundation/ui/dialogs.h"

#include <QApplication>
#include <QDir>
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
    TChoixFichier choix;
    choix.dossier = sauvegarde.Dossier;
    choix.filtres = FiltreBaseDonnees().split(QStringLiteral(";;"));
    // Any name gets the filter's extension, a dated one ("copie du
    // 18.12.2026") too: the import's chooser, which lists "*.db", then
    // finds the copy.
    choix.suffixe = QStringLiteral("db");
    choix.suffixeImpose = true;
    const QString fichier = ChoisirFichierAEnregistrer(sauvegarde.Parent, choix);
    if (fichier.isEmpty())
        return false;
    const auto boite = [&sauvegarde](QMessageBox::Icon icone, int numero) {
        Dialogues().Montrer(sauvegarde.Parent, {icone, QApplication::applicationName(), Texte(numero).trimmed()});
    };
    const auto signaler = [&boite] { boite(QMessageBox::Critical, 183); };
    if (EstFichierBase(fichier, CheminBDD())) {
        signaler();
        return false;
    }
    QApplication::processEvents();
    if (sauvegarde.EnregistrerParametres)
        sauvegarde.EnregistrerParametres();
    // The copy runs in a worker: the window goes on painting meanwhile.
    if (!CopierBaseDonneesEnTravail(EmplacementCopieBase(), fichier, true)) {
        signaler();
        return false;
    }
    boite(QMessageBox::Information, 182);
    return true;
}

} // namespace ondi
