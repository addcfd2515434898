#include "foundation/ui/list_editor.h"

#include "foundation/strings.h"
#include "foundation/texts.h"
#include "foundation/ui/page_widgets.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextEdit>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace ondi {
namespace {

constexpr const char *kProprieteTag = "Tag";

TBoite boiteQuestion()
{
    TBoite boite;
    boite.icone = QMessageBox::Question;
    boite.boutons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    boite.defaut = QMessageBox::Yes;
    boite.echap = QMessageBox::Cancel;
    return boite;
}

// Every editor alive, for the question asked before the run ends.
std::vector<TEditeurListe *> &editeurs()
{
    static std::vector<TEditeurListe *> liste;
    return liste;
}

} // namespace

TEditeurListe::TEditeurListe(AdaptateurListe &adaptateur, const ControlesListe &controles, QObject *parent)
    : QObject(parent)
    , boiteInvite(boiteQuestion())
    , m_adaptateur(adaptateur)
    , m_panel(controles.panel)
    , m_liste(controles.liste)
    , m_valider(controles.valider)
    , m_ajouter(controles.ajouter)
    , m_supprimer(controles.supprimer)
{
    if (m_panel)
        m_panel->setProperty(kProprieteTag, -1);
    if (m_valider) {
        connect(m_valider, &QPushButton::clicked, this, [this] { valider(); });
        peindreMarque();
    }
    if (m_ajouter)
        connect(m_ajouter, &QPushButton::clicked, this, &TEditeurListe::ajouter);
    if (m_liste)
        connect(m_liste, &QListWidget::currentRowChanged, this, &TEditeurListe::planifierClic);
    editeurs().push_back(this);
}

TEditeurListe::~TEditeurListe()
{
    std::erase(editeurs(), this);
}

bool ProposerEnregistrementListes()
{
    // A copy: a prompt's event loop may build or destroy an editor.
    const std::vector<TEditeurListe *> liste = editeurs();
    for (TEditeurListe *editeur : liste) {
        if (std::ranges::find(editeurs(), editeur) == editeurs().end() || !editeur->modifie())
            continue;
        // The page in sight, so that the operator sees what is asked about
        // and, after a Cancel, is where the edit can be finished.
        if (QWidget *panel = editeur->panel())
            AfficherOnglets(panel);
        if (!editeur->ProposerEnregistrement())
            return false;
    }
    return true;
}

void TEditeurListe::Demarrer()
{
    suivreModifications(m_panel);
    afficherVide();
}

void TEditeurListe::AfficherPremierElement()
{
    afficherVide();
    if (m_adaptateur.nombre() > 0) {
        AfficherElementListe(true, 0);
        if (m_supprimer)
            m_supprimer->setEnabled(true);
    }
}

void TEditeurListe::afficherVide()
{
    remplirListe();
    AfficherElementListe(false, -1);
    if (m_supprimer)
        m_supprimer->setEnabled(false);
}

int TEditeurListe::tag() const
{
    if (!m_panel)
        return -1;
    bool ok = false;
    const int valeur = m_panel->property(kProprieteTag).toInt(&ok);
    return ok ? valeur : -1;
}

void TEditeurListe::AfficherElementListe(bool Editable, int Index)
{
    // A prompt's own event loop may deliver list clicks; they wait for the
    // end of this call, which sets the selection anyway.
    const QScopedValueRollback enCours(m_affichageEnCours, true);

    if (tag() != Index && !ProposerEnregistrement())
        return;

    m_adaptateur.rendreEditable(Editable);
    if (m_valider)
        m_valider->setEnabled(Editable);

    if (Editable) {
        if (Index < 0) {
            m_adaptateur.creerElement();
            Index = m_adaptateur.nombre() - 1;
            if (m_liste) {
                const QSignalBlocker blocage(m_liste);
                m_liste->addItem(m_adaptateur.texteListe(Index));
            }
            if (m_supprimer)
                m_supprimer->setEnabled(true);
        }
        if (m_panel)
            m_panel->setProperty(kProprieteTag, Index);
        m_adaptateur.remplir(Index);
    } else {
        Index = -1;
        m_adaptateur.vider();
        if (m_panel)
            m_panel->setProperty(kProprieteTag, -1);
    }

    // Filling the fields fired their change signals: none of that is an edit.
    m_modifie = false;
    peindreMarque();
    selectionner(Index);
    limiterAjout();
    m_adaptateur.apresAffichage(Index);
    // A line's look may follow its item's state (a server's last answer,
    // the default source), which the display may have changed.
    if (m_liste)
        m_liste->viewport()->update();
}

bool TEditeurListe::ProposerEnregistrement()
{
    const int ancien = tag();
    if (ancien < 0 || ancien >= m_adaptateur.nombre() || !m_modifie)
        return true;
    selectionner(ancien);
    TBoite invite = boiteInvite;
    invite.texte = texteInvite();
    const QMessageBox::StandardButton reponse = Dialogues().Montrer(m_panel ? m_panel->window() : nullptr, invite);
    if (reponse == QMessageBox::Yes) {
        // A refused save keeps the user on the item with the edits, as a
        // Cancel would, rather than dropping what they asked to keep.
        return valider();
    }
    return reponse == QMessageBox::No;
}

void TEditeurListe::marquerModification()
{
    if (!m_valider || !m_valider->isEnabled() || m_modifie)
        return;
    m_modifie = true;
    peindreMarque();
}

void TEditeurListe::suivreModifications(QWidget *racine)
{
    if (!racine)
        return;
    const auto marquer = &TEditeurListe::marquerModification;
    for (QLineEdit *edit : racine->findChildren<QLineEdit *>()) {
        // Spin boxes, date edits and combo boxes are followed through their
        // own value signals, which also cover what is typed into them.
        QObject *parent = edit->parent();
        if (qobject_cast<QAbstractSpinBox *>(parent) || qobject_cast<QComboBox *>(parent))
            continue;
        connect(edit, &QLineEdit::textChanged, this, marquer, Qt::UniqueConnection);
    }
    for (QAbstractButton *bouton : racine->findChildren<QAbstractButton *>())
        if (bouton->isCheckable())
            connect(bouton, &QAbstractButton::toggled, this, marquer, Qt::UniqueConnection);
    for (QComboBox *combo : racine->findChildren<QComboBox *>()) {
        connect(combo, &QComboBox::currentIndexChanged, this, marquer, Qt::UniqueConnection);
        connect(combo, &QComboBox::editTextChanged, this, marquer, Qt::UniqueConnection);
    }
    for (QSpinBox *spin : racine->findChildren<QSpinBox *>())
        connect(spin, &QSpinBox::valueChanged, this, marquer, Qt::UniqueConnection);
    for (QDoubleSpinBox *spin : racine->findChildren<QDoubleSpinBox *>())
        connect(spin, &QDoubleSpinBox::valueChanged, this, marquer, Qt::UniqueConnection);
    for (QDateTimeEdit *date : racine->findChildren<QDateTimeEdit *>())
        connect(date, &QDateTimeEdit::dateTimeChanged, this, marquer, Qt::UniqueConnection);
    for (QPlainTextEdit *texte : racine->findChildren<QPlainTextEdit *>())
        connect(texte, &QPlainTextEdit::textChanged, this, marquer, Qt::UniqueConnection);
    for (QTextEdit *texte : racine->findChildren<QTextEdit *>())
        connect(texte, &QTextEdit::textChanged, this, marquer, Qt::UniqueConnection);
}

bool TEditeurListe::valider()
{
    if (!m_adaptateur.valider())
        return false;
    m_modifie = false;
    peindreMarque();
    return true;
}

void TEditeurListe::ajouter()
{
    AfficherElementListe(true, -1);
}

void TEditeurListe::listeCliquee()
{
    m_clicEnAttente = false;
    if (m_affichageEnCours || !m_liste)
        return;
    const int ligne = m_liste->currentRow();
    if (ligne < 0) {
        if (m_supprimer)
            m_supprimer->setEnabled(false);
        return;
    }
    AfficherElementListe(true, ligne);
    if (m_supprimer)
        m_supprimer->setEnabled(true);
}

void TEditeurListe::planifierClic()
{
    // The selection changes inside the list's mouse handling: the prompt
    // waits until that is over, so that a Cancel can put the selection back.
    if (m_clicEnAttente)
        return;
    m_clicEnAttente = true;
    QMetaObject::invokeMethod(this, &TEditeurListe::listeCliquee, Qt::QueuedConnection);
}

void TEditeurListe::elementSupprime(int ancienIndex)
{
    if (m_liste && ancienIndex >= 0 && ancienIndex < m_liste->count()) {
        const QSignalBlocker blocage(m_liste);
        delete m_liste->takeItem(ancienIndex);
    }
    const int restants = m_adaptateur.nombre();
    if (restants > 0) {
        AfficherElementListe(true, std::clamp(ancienIndex, 0, restants - 1));
    } else {
        AfficherElementListe(false, -1);
        if (m_supprimer)
            m_supprimer->setEnabled(false);
    }
}

void TEditeurListe::remplirListe()
{
    if (!m_liste)
        return;
    {
        const QSignalBlocker blocage(m_liste);
        m_liste->clear();
        for (int i = 0; i < m_adaptateur.nombre(); ++i)
            m_liste->addItem(m_adaptateur.texteListe(i));
    }
    const int index = tag();
    selectionner(index < m_liste->count() ? index : -1);
}

QString TEditeurListe::texteInvite() const
{
    const TTypeListe type = m_adaptateur.type();
    QString modele = Texte(type == kListeServeursDiffusion || type == kListeServeurs ? 86 : 78);
    // Line breaks first, so that a "|" in the name stays as typed.
    modele.replace(u'|', u'\n').replace(u'\r', u'\n');
    return RemplacerTout(QStringLiteral("%"), m_adaptateur.nomInvite(tag()), modele);
}

void TEditeurListe::peindreMarque()
{
    if (!m_valider)
        return;
    // The disabled colours are left alone: an empty panel's Valider stays
    // greyed out.
    const QColor couleur = m_modifie ? QColor(Qt::red) : QColor(Qt::black);
    QPalette palette = m_valider->palette();
    palette.setColor(QPalette::Active, QPalette::ButtonText, couleur);
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, couleur);
    m_valider->setPalette(palette);
}

void TEditeurListe::selectionner(int index)
{
    if (!m_liste)
        return;
    const QSignalBlocker blocage(m_liste);
    if (index >= 0 && index < m_liste->count()) {
        m_liste->setCurrentRow(index);
    } else {
        m_liste->setCurrentRow(-1);
        m_liste->clearSelection();
    }
}

void TEditeurListe::limiterAjout()
{
    const int maximum = m_adaptateur.maximum();
    if (m_ajouter && maximum > 0)
        m_ajouter->setEnabled(m_adaptateur.nombre() < maximum);
}

} // namespace ondi
