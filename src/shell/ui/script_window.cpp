/*
 * Shows a script or a generated text in a read-only memo and saves it to a file the user picks.
 * AfficherScript fills the memo and sets the filter, the default suffix and the proposed path;
 * EnregistrerClick reads those three later, so a save follows the last call. A path chosen in a
 * save stays in m_nomFichier and is passed in when the next proposal is worked out. The Quitter
 * action only hides the window, so its text and path remain.
 */
#include "shell/ui/script_window.h"

#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/dialogs.h"
#include "shell/script_viewer.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>

namespace ondi {
namespace {

constexpr int kLargeur = 750;
constexpr int kHauteur = 600;

} // namespace

TFicheCode::TFicheCode(QWidget *parent)
    : QMainWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FicheCode"));

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo"));
    m_memo->setReadOnly(true);
    // Read-only still lets the keyboard move and select (Ctrl+A selects all).
    m_memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont police(QStringLiteral("Courier New"));
    police.setStyleHint(QFont::Monospace);
    police.setFixedPitch(true);
    police.setPixelSize(13);
    police.setBold(true);
    m_memo->setFont(police);
    setCentralWidget(m_memo);

    // The action is added with an empty text; its caption comes from m_legendes, which FormCreate
    // applies at the end of the constructor and again on a language change.
    m_enregistrer = m_legendes.Legende(menuBar()->addAction(QString()), 145);
    m_enregistrer->setObjectName(QStringLiteral("Enregistrer"));
    connect(m_enregistrer, &QAction::triggered, this, &TFicheCode::EnregistrerClick);
    m_quitter = m_legendes.Legende(menuBar()->addAction(QString()), 116);
    m_quitter->setObjectName(QStringLiteral("Quitter"));
    connect(m_quitter, &QAction::triggered, this, &TFicheCode::QuitterClick);

    FormCreate();
    // After the main window's texts, as the viewer copies its captions from it.
    RegistreTraduction().InscrireActualisation(this, [this] { FormCreate(); });
}

void TFicheCode::FormCreate()
{
    m_legendes.Appliquer();
    m_titreEnregistrement = Texte(129);
}

void TFicheCode::AfficherScript(const QString &nomRessource, const QString &recherche, const QString &remplacement,
                                const QString &nomPropose, const QString &url, const QString &texte,
                                const QString &extension, const TRemplacementsScript &autres)
{
    if (fenetrePrincipale)
        setWindowTitle(fenetrePrincipale->windowTitle());

    m_filtre = FiltreVersQt(FiltreEnregistrementScript(extension));
    // The member outlives the call, so an empty extension must set "php" again or the suffix of
    // the previous script would remain.
    m_extensionDefaut = extension.isEmpty() ? QStringLiteral("php") : extension;

    resize(kLargeur, kHauteur);
    if (const QScreen *ecran = QGuiApplication::primaryScreen()) {
        const QRect zone = ecran->geometry();
        // The screen's own origin is added because the primary screen need not start at 0,0. On a
        // 1920 x 1080 screen at the origin the window goes to (1920 - 750) / 2 = 585 and (1080 -
        // 600) / 2 = 240.
        move(zone.x() + (zone.width() - kLargeur) / 2, zone.y() + (zone.height() - kHauteur) / 2);
    }
    // Emptied first: if texte is empty and the resource cannot be read, the memo stays blank
    // instead of showing the previous script.
    m_memo->clear();

    m_nomFichier = NomFichierPropose(m_nomFichier, nomPropose, url);

    if (!texte.isEmpty()) {
        m_memo->setPlainText(LignesUnix(texte));
    } else if (const auto octets = LireRessourceScript(nomRessource)) {
        m_memo->setPlainText(LignesUnix(TexteScript(*octets, recherche, remplacement, autres)));
    }

    show();
    // show() alone leaves a minimised window minimised.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

QString TFicheCode::texte() const
{
    // The raw text: toPlainText() would turn non-breaking spaces into blanks.
    return m_memo->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

void TFicheCode::EnregistrerClick()
{
    // The chooser opens in the folder of the file proposed.
    TChoixFichier choix;
    choix.titre = m_titreEnregistrement;
    // "/home/a/x.php" has its last slash at 7, which gives the folder "/home/a/" and the file
    // "x.php". With no slash the result is -1, so mid(0) takes the whole name and no folder is
    // set.
    const qsizetype separateur = m_nomFichier.lastIndexOf(u'/');
    if (separateur >= 0)
        choix.dossier = m_nomFichier.left(separateur + 1);
    choix.fichier = m_nomFichier.mid(separateur + 1);
    choix.filtres = m_filtre.split(QStringLiteral(";;"));
    choix.suffixe = m_extensionDefaut;
    const QString chemin = ChoisirFichierAEnregistrer(this, choix);
    // No path chosen: m_nomFichier keeps the earlier proposal.
    if (chemin.isEmpty())
        return;
    // Kept before the write, so that after a failed save the chooser proposes the same path again.
    m_nomFichier = chemin;
    QString erreur;
    if (EcrireScript(chemin, texte(), erreur))
        return;
    SignalerEchecEnregistrement(this, chemin, erreur);
}

void TFicheCode::QuitterClick()
{
    hide();
}

} // namespace ondi
