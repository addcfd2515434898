/*
 * Builds seven rows of a box and a time field, with index 0 for Monday through 6 for Sunday, and
 * turns what happens to these controls into signals that mostly carry the day's index. Afficher
 * writes a whole planning into the rows, but LireActifs brings back only the boxes' flags. The
 * text of a field has to be read through champ() by the owner, who also decides whether it is
 * valid.
 */
#include "titling/ui/day_grid.h"

#include "foundation/dates.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>

namespace ondi {
namespace {

const std::array<const char *, 7> kSuffixesJours = {"Lundi",    "Mardi",  "Mercredi", "Jeudi",
                                                    "Vendredi", "Samedi", "Dimanche"};

} // namespace

TGrilleJours::TGrilleJours(const QString &prefixeBoite, const QString &prefixeChamp, QWidget *parent)
    : QWidget(parent)
{
    auto *grille = new QGridLayout(this);
    grille->setContentsMargins(0, 0, 0, 0);
    for (int j = 0; j < 7; ++j) {
        const QString suffixe = QLatin1String(kSuffixesJours[std::size_t(j)]);
        // Box and field are created without a parent; addWidget below gives them to this widget,
        // which then owns them.
        auto *boite = new QCheckBox;
        boite->setObjectName(prefixeBoite + suffixe);
        boite->installEventFilter(this);
        // toggled also fires when the program changes the box, so Afficher and Effacer can emit
        // BoiteCliquee; ChampModifie behaves alike. An owner filling the grid must ignore these
        // signals itself.
        connect(boite, &QCheckBox::toggled, this, [this, j] { emit BoiteCliquee(j); });
        auto *champ = new QLineEdit;
        champ->setObjectName(prefixeChamp + suffixe);
        champ->setPlaceholderText(QStringLiteral("HH:MM - HH:MM"));
        champ->installEventFilter(this);
        m_legendes.Bulle(champ, 43);
        connect(champ, &QLineEdit::textChanged, this, [this, j] { emit ChampModifie(j); });
        m_boites[std::size_t(j)] = boite;
        m_champs[std::size_t(j)] = champ;
        grille->addWidget(boite, j, 0);
        grille->addWidget(champ, j, 1);
    }
    // The boxes show the language's day names, which also name the fields.
    m_legendes.Inscrire(this, [this] {
        const QStringList jours = NomsJours();
        for (std::size_t j = 0; j < 7; ++j) {
            // value() gives an empty text, not an out-of-range access, if fewer than seven names
            // come back.
            m_boites[j]->setText(jours.value(int(j)));
            m_champs[j]->setAccessibleName(jours.value(int(j)));
        }
    });
}

void TGrilleJours::Afficher(const TJoursPlanning &jours)
{
    for (std::size_t j = 0; j < 7; ++j) {
        const TPlageJour &p = jours[j];
        m_boites[j]->setChecked(p.Actif != 0);
        m_champs[j]->setText(MinutesVersHeure(p.Debut) + QStringLiteral(" - ") + MinutesVersHeure(p.Fin));
    }
}

void TGrilleJours::Effacer()
{
    for (std::size_t j = 0; j < 7; ++j) {
        m_boites[j]->setChecked(false);
        m_champs[j]->clear();
    }
}

void TGrilleJours::Activer(bool actif)
{
    for (std::size_t j = 0; j < 7; ++j) {
        m_boites[j]->setEnabled(actif);
        m_champs[j]->setEnabled(actif);
    }
}

// Debut and Fin keep whatever the caller had in them.
void TGrilleJours::LireActifs(TJoursPlanning &jours) const
{
    for (std::size_t j = 0; j < 7; ++j)
        jours[j].Actif = m_boites[j]->isChecked() ? 1 : 0;
}

bool TGrilleJours::eventFilter(QObject *objet, QEvent *evenement)
{
    const QEvent::Type type = evenement->type();
    if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
        for (int j = 0; j < 7; ++j) {
            QLineEdit *champ = m_champs[std::size_t(j)];
            // Going from field 2 to field 3 gives Quitte, then ChampEntre(3); going from field 2
            // to its box gives Quitte alone.
            if (objet == champ && type == QEvent::FocusIn)
                emit ChampEntre(j);
            else if (type == QEvent::FocusOut && (objet == champ || objet == m_boites[std::size_t(j)]))
                emit Quitte();
        }
    }
    return QWidget::eventFilter(objet, evenement);
}

} // namespace ondi
