// The seven weekdays of a planning editor: a box per day (its caption is the
// day name) and a "HH:MM - HH:MM" field beside it. The broadcast and the
// message editors both use it; each decides what a change means.
#pragma once

#include <array>

#include <QWidget>

#include "titling/weekly_planning.h"
#include "foundation/ui/caption_table.h"

class QCheckBox;
class QLineEdit;

namespace ondi {

class TGrilleJours final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TGrilleJours)

public:
    // The controls are named prefixeBoite and prefixeChamp followed by the
    // day ("EmissionCheckLundi", "EditDimanche"...).
    TGrilleJours(const QString &prefixeBoite, const QString &prefixeChamp, QWidget *parent = nullptr);

    QCheckBox *boite(int jour) const { return m_boites[std::size_t(jour)]; }
    QLineEdit *champ(int jour) const { return m_champs[std::size_t(jour)]; }

    // Each day's box and its start and end joined by " - ".
    void Afficher(const TJoursPlanning &jours);
    void Effacer();
    void Activer(bool actif);
    // The boxes' states as enabled flags.
    void LireActifs(TJoursPlanning &jours) const;

signals:
    void BoiteCliquee(int jour);
    void ChampModifie(int jour);
    // A field got the focus.
    void ChampEntre(int jour);
    // A box or a field lost the focus.
    void Quitte();

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    std::array<QCheckBox *, 7> m_boites{};
    std::array<QLineEdit *, 7> m_champs{};
    TLegendes m_legendes;
};

} // namespace ondi
