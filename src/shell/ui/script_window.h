// The window that shows the companion web scripts (and a few generated
// texts) and saves them. One instance for the whole run; quitting hides it.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QPlainTextEdit;

namespace ondi {

// What the save dialog is opened with.
struct DemandeEnregistrement
{
    QString titre;
    QString nomFichier; // proposed path
    QString filtre;     // "label (patterns);;..."
    QString extensionDefaut;
};

class TFicheCode final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFicheCode)

public:
    explicit TFicheCode(QWidget *parent = nullptr);

    // The window whose caption the viewer takes each time it is shown.
    QPointer<QWidget> fenetrePrincipale;
    // The save dialog: the chosen path, or an empty text when cancelled.
    std::function<QString(QWidget *parent, const DemandeEnregistrement &demande)> choisirFichier;
    // Tells the user a save failed (the text names the file and the cause).
    std::function<void(QWidget *parent, const QString &titre, const QString &message)> signalerErreur;

    // Shows the companion script nomRessource, or texte when it is not
    // empty (then nothing is replaced), with every recherche replaced by
    // remplacement. nomPropose and url give the file the save dialog
    // proposes; extension replaces "php" in its first filter.
    void AfficherScript(const QString &nomRessource, const QString &recherche, const QString &remplacement,
                        const QString &nomPropose, const QString &url, const QString &texte, const QString &extension);

    // Captions of the language in force; again after every language change.
    void FormCreate();

    // The save dialog's current file name and filter.
    const QString &nomFichier() const { return m_nomFichier; }
    const QString &filtre() const { return m_filtre; }
    // The memo's text, lines ended by LF.
    QString texte() const;

public slots:
    void EnregistrerClick();
    void QuitterClick();

private:
    QPlainTextEdit *m_memo = nullptr;
    QAction *m_enregistrer = nullptr;
    QAction *m_quitter = nullptr;
    QString m_titreEnregistrement;
    QString m_nomFichier;
    QString m_filtre;
    QString m_extensionDefaut = QStringLiteral("php");
};

} // namespace ondi
