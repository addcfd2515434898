// The page "Tâche cron": the cron call's settings, its countdown and its
// journal. The core (TTacheCron) makes the calls; the main clock holds the
// seconds count, which the page reaches through its hooks.
#pragma once

#include "media/cron_task.h"
#include "media/ui/page_texts.h"

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace ondi {

class TPageCron final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageCron)

public:
    // The core must outlive the page; the page shows its settings at once.
    explicit TPageCron(TTacheCron &cron, QWidget *parent = nullptr);

    // The main clock's seconds count: a value for it (-1: call at the next
    // tick, 0: a call has just started).
    std::function<void(int compteur)> DefinirCompteurCron;

    // The countdown the main clock computes (empty: nothing shown).
    void AfficherLabelAppel(const QString &texte);

    // The settings shown again from the core (the start, a reload).
    void AfficherReglages();

    // utilisateur: the operator changed the address or the period, not the
    // page itself; only then is a call due.
    void Cron_URLChange(bool utilisateur);
    void Cron_SecondesChange();
    void Cron_OutilClick();
    void Cron_EnvoyerClick();
    void Cron_ViderClick();

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void construire();
    void afficherJournal();
    void definirCompteur(int compteur);
    // The end of an address edit (the field lost the focus): an address that
    // changed is called at the next tick, once.
    void Cron_URLEditionFinie();

    TTacheCron &m_cron;
    TTextesPage m_textes;
    QCheckBox *m_outil = nullptr;
    QLineEdit *m_url = nullptr;
    QPushButton *m_urlTest = nullptr;
    QSpinBox *m_secondes = nullptr;
    QLabel *m_labelAppel = nullptr;
    QPushButton *m_envoyer = nullptr;
    QPushButton *m_vider = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    bool m_chargement = false;
    // The address changed since the last call or end of edit.
    bool m_urlModifiee = false;
};

} // namespace ondi
