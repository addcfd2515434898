// The window that shows the companion web scripts (and a few generated
// texts) and saves them. One instance for the whole run; quitting hides it.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include "foundation/script_request.h"
#include "foundation/ui/caption_table.h"

class QAction;
class QPlainTextEdit;

namespace ondi {

class TFicheCode final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFicheCode)

public:
    explicit TFicheCode(QWidget *parent = nullptr);

    // The window whose caption the viewer takes each time it is shown.
    QPointer<QWidget> fenetrePrincipale;

    // Shows the companion script nomRessource, or texte when it is not
    // empty (then nothing is replaced), with every recherche replaced by
    // remplacement, then each of autres. nomPropose and url give the file
    // the save dialog proposes; extension replaces "php" in its first filter.
    void AfficherScript(const QString &nomRessource, const QString &recherche, const QString &remplacement,
                        const QString &nomPropose, const QString &url, const QString &texte, const QString &extension,
                        const TRemplacementsScript &autres = {});

    // Captions of the language in force; again after every language change.
    void FormCreate();

    // The save chooser's proposed path and filters ("label (patterns);;...").
    const QString &nomFichier() const { return m_nomFichier; }
    const QString &filtre() const { return m_filtre; }
    // The memo's text, lines ended by LF.
    QString texte() const;

public slots:
    // A failed save is told in an error box naming the file and the cause.
    void EnregistrerClick();
    void QuitterClick();

private:
    QPlainTextEdit *m_memo = nullptr;
    QAction *m_enregistrer = nullptr;
    QAction *m_quitter = nullptr;
    TLegendes m_legendes;
    QString m_titreEnregistrement;
    QString m_nomFichier;
    QString m_filtre;
    QString m_extensionDefaut = QStringLiteral("php");
};

} // namespace ondi
