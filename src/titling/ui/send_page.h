// The page "URL d'envoi" of the titling tool: the address of the station's
// companion script with its test button, the delay of the send queue, the
// button that shows the script to install, and the send journal. The page
// edits the queue's settings in place; the queue reads them at its next tick.
#pragma once

#include <functional>

#include <QWidget>

#include "foundation/ui/caption_table.h"

#include "foundation/script_request.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QUrl;

namespace ondi {

class TFileEnvoi;

class TPageEnvoi final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageEnvoi)

public:
    // file must outlive the page; the widgets show its settings at once.
    explicit TPageEnvoi(TFileEnvoi &file, QWidget *parent = nullptr);

    // Refills the widgets from the queue's settings (after they are loaded).
    // A delay out of range is written back as the field holds it. Ends with
    // URLEnvoiChange, so urlEnvoiModifiee is emitted once.
    void Recharger();

    // Handlers, wired to their controls; callable as the controls would.
    void URLEnvoiChange();
    void Decalage2Change();
    void EnvoiURLPHPClick();
    void EnvoiURLJournalChange();
    void EnvoiURLJournalViderClick();

public slots:
    // One line at the bottom of the send journal (it has no line limit).
    void AjouterLigneJournal(const QString &ligne);

signals:
    // The companion script for the script viewer.
    void afficherScript(const TDemandeScript &demande);
    // The send URL changed: "Forcer màj" follows whether a send is configured.
    void urlEnvoiModifiee();

private:
    TFileEnvoi &m_file;
    bool m_chargement = false;

    QLineEdit *m_url = nullptr;
    QPushButton *m_test = nullptr;
    QSpinBox *m_decalage = nullptr;
    QPushButton *m_php = nullptr;
    QPlainTextEdit *m_journal = nullptr;
    QPushButton *m_vider = nullptr;
    TLegendes m_legendes;
};

} // namespace ondi
