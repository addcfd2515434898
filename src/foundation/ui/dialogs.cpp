/*
 * Shows message boxes and file choosers through one replaceable object. The helper functions fill
 * in a description and pass it to whatever Dialogues() returns: the object last put in place, or
 * else a default one that opens real Qt dialogs. Every dialog is run with exec, so the caller
 * waits for the answer. A save name with an imposed suffix is completed while the chooser is still
 * open where its name field can be reached, and otherwise after it closes.
 */
#include "foundation/ui/dialogs.h"

#include "foundation/texts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace ondi {

namespace {

// Null means the real dialogs. The object is borrowed, never deleted here.
TDialogues *g_enPlace = nullptr;

// chemin, ending in "." + suffixe (case ignored) or given it; a folder, or a
// path that names no file, as it is.
QString avecSuffixeImpose(const QString &chemin, const QString &suffixe)
{
    // With suffix "db", "copie du 18.12.2026" becomes "copie du 18.12.2026.db", while "copie.DB"
    // is returned unchanged. An empty suffix turns the whole step off.
    const QFileInfo info(chemin);
    if (suffixe.isEmpty() || info.fileName().isEmpty() || info.isDir()
        || chemin.endsWith(u'.' + suffixe, Qt::CaseInsensitive))
        return chemin;
    return chemin + u'.' + suffixe;
}

// The save chooser that gives the suffix before it accepts: its question
// about a file already there is then asked of the file written.
class ChoixSuffixeImpose final : public QFileDialog
{
public:
    ChoixSuffixeImpose(QWidget *parent, const QString &titre, const QString &dossier, const QString &suffixe)
        : QFileDialog(parent, titre, dossier)
        , m_suffixe(suffixe)
    {
    }

    void accept() override
    {
        // This is the name field of Qt's own chooser. When it is absent or hidden, as with a
        // desktop chooser, the name is left alone here and Choisir completes the returned path
        // instead.
        auto *champ = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        const QStringList fichiers = selectedFiles();
        if (champ && champ->isVisible() && !champ->text().isEmpty() && !fichiers.isEmpty()) {
            const QString &fichier = fichiers.constFirst();
            const QString complet = avecSuffixeImpose(fichier, m_suffixe);
            // The field is changed rather than the result, because the base accept reads the name
            // from it again and makes its overwrite check on that.
            if (complet != fichier)
                champ->setText(champ->text() + u'.' + m_suffixe);
        }
        QFileDialog::accept();
    }

private:
    QString m_suffixe;
};

} // namespace

QMessageBox::StandardButton TDialogues::Montrer(QWidget *parent, const TBoite &boite)
{
    QMessageBox fenetre(boite.icone, boite.titre, boite.texte, boite.boutons, parent);
    fenetre.setTextFormat(Qt::PlainText);
    if (boite.defaut != QMessageBox::NoButton)
        fenetre.setDefaultButton(boite.defaut);
    if (boite.echap != QMessageBox::NoButton)
        fenetre.setEscapeButton(boite.echap);
    // Only standard buttons are ever added to this box, so the value from exec converts straight
    // back to one.
    return static_cast<QMessageBox::StandardButton>(fenetre.exec());
}

QString TDialogues::Choisir(QWidget *parent, const TChoixFichier &choix, QString *filtreChoisi)
{
    // Outside save mode the dialog receives an empty suffix, which makes its accept behave like
    // the plain QFileDialog one.
    const bool imposer = choix.mode == TChoixFichier::Mode::Enregistrer && choix.suffixeImpose;
    ChoixSuffixeImpose dialogue(parent, choix.titre, choix.dossier, imposer ? choix.suffixe : QString());
    if (!choix.nomObjet.isEmpty())
        dialogue.setObjectName(choix.nomObjet);
    switch (choix.mode) {
    case TChoixFichier::Mode::Ouvrir:
        dialogue.setFileMode(QFileDialog::ExistingFile);
        break;
    case TChoixFichier::Mode::Enregistrer:
        dialogue.setAcceptMode(QFileDialog::AcceptSave);
        dialogue.setFileMode(QFileDialog::AnyFile);
        dialogue.setOption(QFileDialog::DontConfirmOverwrite, !choix.confirmerEcrasement);
        // Qt adds this default only to names without any suffix; in "copie du 18.12.2026" the
        // "2026" already counts as one, which is why suffixeImpose exists besides it.
        if (!choix.suffixe.isEmpty())
            dialogue.setDefaultSuffix(choix.suffixe);
        break;
    case TChoixFichier::Mode::Dossier:
        dialogue.setFileMode(QFileDialog::Directory);
        dialogue.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    // The filters go in before one of them is selected, since the selection is made among those
    // the dialog holds.
    if (!choix.filtres.isEmpty())
        dialogue.setNameFilters(choix.filtres);
    if (!choix.filtre.isEmpty())
        dialogue.selectNameFilter(choix.filtre);
    if (!choix.fichier.isEmpty())
        dialogue.selectFile(choix.fichier);
    // On cancel the result is empty and filtreChoisi keeps whatever the caller had in it.
    if (dialogue.exec() != QDialog::Accepted || dialogue.selectedFiles().isEmpty())
        return {};
    if (filtreChoisi)
        *filtreChoisi = dialogue.selectedNameFilter();
    // A chooser of the desktop's own gives its name as typed.
    return imposer ? avecSuffixeImpose(dialogue.selectedFiles().constFirst(), choix.suffixe)
                   : dialogue.selectedFiles().constFirst();
}

TDialogues &Dialogues()
{
    static TDialogues reels;
    return g_enPlace ? *g_enPlace : reels;
}

// Remembering the previous object lets replacements nest: with A in place, putting B in and
// destroying it brings A back. They must therefore end in reverse order of creation, and dialogues
// must outlive this object.
TDialoguesEnPlace::TDialoguesEnPlace(TDialogues &dialogues)
    : m_precedent(g_enPlace)
{
    g_enPlace = &dialogues;
}

TDialoguesEnPlace::~TDialoguesEnPlace()
{
    g_enPlace = m_precedent;
}

QMessageBox::StandardButton Demander(QWidget *parent, QMessageBox::Icon icone, const QString &texte,
                                     QMessageBox::StandardButtons boutons, QMessageBox::StandardButton defaut,
                                     QMessageBox::StandardButton echap)
{
    // The title is not named here, so TBoite's default applies.
    return Dialogues().Montrer(
        parent, TBoite{.icone = icone, .texte = texte, .boutons = boutons, .defaut = defaut, .echap = echap});
}

void Informer(QWidget *parent, const QString &texte)
{
    Demander(parent, QMessageBox::Information, texte, QMessageBox::Ok);
}

void Avertir(QWidget *parent, const QString &texte)
{
    Demander(parent, QMessageBox::Warning, texte, QMessageBox::Ok);
}

void SignalerErreur(QWidget *parent, const QString &texte)
{
    Demander(parent, QMessageBox::Critical, texte, QMessageBox::Ok);
}

void SignalerEchecEnregistrement(QWidget *parent, const QString &chemin, const QString &raison)
{
    constexpr int kTexteErreur = 99;                // "Erreur"
    constexpr int kTexteErreurEnregistrement = 183; // "Erreur durant l'enregistrement !"
    // Unlike the boxes made through Demander, this one takes its title from the language. The text
    // reads as the path, an empty line, the failure message, then the reason on its own line.
    Dialogues().Montrer(parent,
                        {QMessageBox::Critical, Texte(kTexteErreur),
                         chemin + QStringLiteral("\n\n") + Texte(kTexteErreurEnregistrement) + u'\n' + raison});
}

QString ChoisirFichierAOuvrir(QWidget *parent, const QString &titre, const QString &dossier, const QString &filtres)
{
    TChoixFichier choix;
    choix.titre = titre;
    choix.dossier = dossier;
    // Splitting an empty string would give a list with one empty filter; skipping it leaves the
    // list empty, and Choisir then sets no filter.
    if (!filtres.isEmpty())
        choix.filtres = filtres.split(QStringLiteral(";;"));
    return Dialogues().Choisir(parent, choix);
}

QString ChoisirFichierAEnregistrer(QWidget *parent, TChoixFichier choix)
{
    // The caller's mode is overridden; choix is a copy, so the caller's own description stays as
    // it was.
    choix.mode = TChoixFichier::Mode::Enregistrer;
    return Dialogues().Choisir(parent, choix);
}

QString ChoisirDossier(QWidget *parent, const QString &titre, const QString &depart)
{
    TChoixFichier choix;
    choix.mode = TChoixFichier::Mode::Dossier;
    choix.titre = titre;
    choix.dossier = depart;
    return Dialogues().Choisir(parent, choix);
}

} // namespace ondi
