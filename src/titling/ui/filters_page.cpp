/*
 * Lays out the list of filters and the panel beside it, then links them through two helpers: the
 * adapter, which knows the fields of a filter, and the list editor, which is built on that
 * adapter. Clicks and edits arrive in the page's Titre... handlers, which pass them to one or both
 * helpers. Deletion is the exception: the page itself removes the filter from the shared list and
 * saves, then tells the editor. Rows of the list and elements of ModificationsTitrage share the
 * same index, and the page relies on this throughout.
 */
#include "titling/ui/filters_page.h"

#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/list_editor.h"
#include "foundation/ui/page_widgets.h"
#include "foundation/ui/wrapping_label.h"
#include "titling/ui/filters_adapter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace ondi {
namespace {

// Longest text, in characters, that the pattern and replacement fields accept.
constexpr int kLongueurMax = 255;

// The patterns in blue, the selected one on yellow, so that the filter being
// edited stands out even when the list has lost the focus.
class DessinFiltres final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *peintre, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        // Fills the copy with the row's text and state; the option received is const and does not
        // yet hold the item's data.
        initStyleOption(&opt, index);
        const bool selectionne = opt.state.testFlag(QStyle::State_Selected);
        DessinerLigneListe(peintre, opt, selectionne ? QColor(Qt::yellow) : QColor(), QColor(Qt::blue));
    }
};

} // namespace

// The order matters: construire creates the controls, the adapter copies their pointers, the
// editor takes the adapter, and only then can Actualiser fill the page.
TPageFiltrage::TPageFiltrage(TListesTitrage &listes, QWidget *parent)
    : QWidget(parent)
    , m_listes(listes)
{
    setObjectName(QStringLiteral("PageFiltrage"));
    construire();

    m_adaptateur = std::make_unique<TAdaptateurFiltres>(m_listes,
                                                        ChampsFiltre{m_panel, m_liste, m_remplacer, m_ignorer, m_avant,
                                                                     m_par, m_apres, m_remplaceOccurrence,
                                                                     m_remplaceTitre, m_note});
    // Ajouter is wired here rather than by the editor, so that it goes
    // through TitreAjouterClick like the other handlers.
    m_editeur = std::make_unique<TEditeurListe>(*m_adaptateur,
                                                ControlesListe{m_panel, m_liste, m_valider, nullptr, m_supprimer});

    connect(m_ajouter, &QPushButton::clicked, this, &TPageFiltrage::TitreAjouterClick);
    connect(m_supprimer, &QPushButton::clicked, this, &TPageFiltrage::TitreSupprimerClick);
    // Switching the kind toggles both buttons of the group, so the handler runs twice.
    // RegleIgnorer looks at the buttons' state, not at the signal's argument, and gives the same
    // result each time.
    connect(m_remplacer, &QRadioButton::toggled, this, &TPageFiltrage::TitreIgnorerClick);
    connect(m_ignorer, &QRadioButton::toggled, this, &TPageFiltrage::TitreIgnorerClick);
    connect(m_avant, &QLineEdit::textChanged, this, &TPageFiltrage::TitreAvantChange);
    connect(m_apres, &QLineEdit::textChanged, this, &TPageFiltrage::TitreAvantChange);
    connect(m_remplaceOccurrence, &QRadioButton::toggled, this, &TPageFiltrage::TitreRemplaceTitreClick);
    connect(m_remplaceTitre, &QRadioButton::toggled, this, &TPageFiltrage::TitreRemplaceTitreClick);
    // The editor follows selection changes only; a click on the line already
    // selected must still give Supprimer back after a deletion.
    connect(m_liste, &QListWidget::itemClicked, this, [this] {
        if (m_liste->currentRow() >= 0)
            m_supprimer->setEnabled(true);
    });
    // Lets the page see the Delete key before the list does.
    m_liste->installEventFilter(this);

    Actualiser();
}

TPageFiltrage::~TPageFiltrage()
{
    // The editor and the adapter go before the controls they point to.
    m_editeur.reset();
    // Released after the editor, which was built on a reference to it.
    m_adaptateur.reset();
}

void TPageFiltrage::construire()
{
    m_legendes.Legende(this, 68);
    m_liste = new QListWidget(this);
    m_liste->setObjectName(QStringLiteral("TitreListe"));
    m_liste->setSelectionMode(QAbstractItemView::SingleSelection);
    // A view does not own its delegate, so the list is given as its parent to have it freed.
    m_liste->setItemDelegate(new DessinFiltres(m_liste));
    m_legendes.Nom(m_liste, 662);

    m_ajouter = m_legendes.Legende(new QPushButton(this), 70);
    m_ajouter->setObjectName(QStringLiteral("TitreAjouter"));
    m_supprimer = m_legendes.Legende(new QPushButton(this), 71);
    m_supprimer->setObjectName(QStringLiteral("TitreSupprimer"));
    // Stays off until Actualiser finds a filter to select.
    m_supprimer->setEnabled(false);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("PanelTitres"));

    m_remplacer = m_legendes.Legende(new QRadioButton(m_panel), 72);
    m_remplacer->setObjectName(QStringLiteral("TitreRemplacer"));
    m_ignorer = m_legendes.Legende(new QRadioButton(m_panel), 73);
    m_ignorer->setObjectName(QStringLiteral("TitreIgnorer"));
    // Radio buttons with the same parent exclude one another by default. Without the two groups,
    // the panel's four buttons would allow a single choice among them, and choosing the extent
    // would uncheck the kind.
    auto *genre = new QButtonGroup(m_panel);
    genre->addButton(m_remplacer);
    genre->addButton(m_ignorer);

    m_avant = new QLineEdit(m_panel);
    m_avant->setObjectName(QStringLiteral("TitreAvant"));
    m_avant->setMaxLength(kLongueurMax);
    m_legendes.Nom(m_avant, 663);

    m_par = m_legendes.Legende(new QLabel(m_panel), 74);
    m_par->setObjectName(QStringLiteral("TitreLabel1"));
    m_par->setTextFormat(Qt::PlainText);
    m_apres = new QLineEdit(m_panel);
    m_apres->setObjectName(QStringLiteral("TitreApres"));
    m_apres->setMaxLength(kLongueurMax);
    // A shortcut letter in the caption moves the focus to the replacement field.
    m_par->setBuddy(m_apres);

    m_remplaceOccurrence = m_legendes.Legende(new QRadioButton(m_panel), 75);
    m_remplaceOccurrence->setObjectName(QStringLiteral("TitreRemplaceOccurrence"));
    m_remplaceTitre = m_legendes.Legende(new QRadioButton(m_panel), 661);
    m_remplaceTitre->setObjectName(QStringLiteral("TitreRemplaceTitre"));
    auto *etendue = new QButtonGroup(m_panel);
    etendue->addButton(m_remplaceOccurrence);
    etendue->addButton(m_remplaceTitre);

    // Texts from the language file are shown as typed, never as markup.
    m_note = m_legendes.Legende(new TEtiquetteRepliee(m_panel), 76);
    m_note->setObjectName(QStringLiteral("TitreLabel2"));
    m_note->setTextFormat(Qt::PlainText);

    m_valider = m_legendes.Legende(new QPushButton(m_panel), 69);
    m_valider->setObjectName(QStringLiteral("TitreValider"));
    m_legendes.Inscrire(this);

    auto *champs = new QGridLayout(m_panel);
    champs->addWidget(m_remplacer, 0, 0);
    champs->addWidget(m_ignorer, 0, 1);
    champs->addWidget(m_avant, 1, 0, 1, 2);
    champs->addWidget(m_par, 2, 0, 1, 2);
    champs->addWidget(m_apres, 3, 0, 1, 2);
    champs->addWidget(m_remplaceOccurrence, 4, 0);
    champs->addWidget(m_remplaceTitre, 4, 1);
    champs->addWidget(m_note, 5, 0, 1, 2);
    // The empty row 6 takes the spare height, which keeps the fields together at the top and
    // Valider at the bottom.
    champs->setRowStretch(6, 1);
    champs->addWidget(m_valider, 7, 1, Qt::AlignRight);

    auto *boutons = new QHBoxLayout;
    boutons->addWidget(m_ajouter);
    boutons->addWidget(m_supprimer);
    auto *gauche = new QVBoxLayout;
    gauche->addWidget(m_liste, 1);
    gauche->addLayout(boutons);

    auto *disposition = new QHBoxLayout(this);
    // Stretches of 1 and 2 give the panel about two thirds of the width.
    disposition->addLayout(gauche, 1);
    disposition->addWidget(m_panel, 2);
}

void TPageFiltrage::Actualiser()
{
    m_editeur->remplirListe();
    // Shows no element first, so that an empty list leaves the panel without a filter; the first
    // one is shown only if it exists.
    m_editeur->AfficherElementListe(false, -1);
    const bool filtres = m_adaptateur->nombre() > 0;
    if (filtres)
        m_editeur->AfficherElementListe(true, 0);
    m_supprimer->setEnabled(filtres && m_liste->currentRow() >= 0);
}

void TPageFiltrage::TitreAjouterClick()
{
    m_editeur->ajouter();
}

void TPageFiltrage::TitreSupprimerClick()
{
    const int index = m_liste->currentRow();
    // The Delete key arrives here without passing through the button, so its enabled state is
    // checked by hand. The index is also compared with the number of filters, because it is used
    // directly in removeAt.
    if (!m_supprimer->isEnabled() || index < 0 || index >= m_adaptateur->nombre())
        return;
    if (!ConfirmerParBoite(window(), u'\n' + TexteEnLignes(Texte(77))))
        return;
    // From here the test above refuses another deletion until something enables the button again,
    // such as a click on a line.
    m_supprimer->setEnabled(false);
    m_listes.ModificationsTitrage.elements.removeAt(index);
    EnregistrerListe(kListeFiltresTitre);
    // The editor gets the index the filter had, once the element is gone from memory and the list
    // is saved.
    m_editeur->elementSupprime(index);
    // The focus goes back to the list so that the keyboard stays usable there; a hidden or
    // disabled list is left alone.
    if (m_liste->isVisible() && m_liste->isEnabled())
        m_liste->setFocus();
}

void TPageFiltrage::TitreValiderClick()
{
    // A direct call is refused whenever a click on the button would be.
    if (m_valider->isEnabled())
        m_editeur->valider();
}

void TPageFiltrage::TitreIgnorerClick()
{
    // This also applies RegleOccurrence, so both levels of the enabling rules follow the new kind.
    m_adaptateur->RegleIgnorer();
    m_editeur->marquerModification();
}

void TPageFiltrage::TitreAvantChange()
{
    m_editeur->marquerModification();
    // Typing a wildcard into the pattern closes the choice of extent at once, and removing it
    // opens it again. The replacement field shares this handler although its text has no part in
    // the rule.
    m_adaptateur->RegleOccurrence();
}

void TPageFiltrage::TitreRemplaceTitreClick()
{
    m_editeur->marquerModification();
}

bool TPageFiltrage::eventFilter(QObject *objet, QEvent *evenement)
{
    if (objet == m_liste && evenement->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(evenement)->key() == Qt::Key_Delete) {
        TitreSupprimerClick();
        // The key is consumed even when the deletion was refused or declined, so the list never
        // handles Delete itself.
        return true;
    }
    return QWidget::eventFilter(objet, evenement);
}

} // namespace ondi
