// The controls of the shared titles upload, for the settings page: the
// option's check box and its caption label, and the button that opens the
// common database's page; and what the titles grid's popup item
// "Consulter la base commune" does.
#pragma once

#include <QString>
#include <QWidget>

#include "foundation/ui/caption_table.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace ondi {

class TEnvoiBDD;

class TGroupeEnvoiBDD final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TGroupeEnvoiBDD)

public:
    // The upload core must outlive the group.
    explicit TGroupeEnvoiBDD(TEnvoiBDD &envoi, QWidget *parent = nullptr);

    // The check box follows the option (after the settings are loaded).
    void Actualiser();
    // The caption and the hint in the language in force.
    void ActualiserLibelles();

    // The check box: the option changes and the schedule follows it.
    void Options_Option5Click();
    void Options_Option5LabelClick();
    // Opens the common database's page.
    void Options_Option5TestClick();

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    TEnvoiBDD &m_envoi;
    TLegendes m_legendes;
    QCheckBox *m_option = nullptr;
    QLabel *m_legende = nullptr;
    QPushButton *m_test = nullptr;
};

// STRING528 with the product's name and the caption of the "ready" column.
QString LegendeOptionEnvoiBDD();

// "Consulter la base commune" (MenuPlaylist_Item11Click): with several rows
// selected, the common database's page; otherwise the page of the current
// row's title. Nothing without a server.
void MenuPlaylist_Item11Click(const TEnvoiBDD &envoi, bool plusieursLignes, const QString &artiste,
                              const QString &titre);

} // namespace ondi
