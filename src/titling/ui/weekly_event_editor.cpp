#include "titling/ui/weekly_event_editor.h"

#include <algorithm>

#include <QCollator>
#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "foundation/dates.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/page_widgets.h"
#include "titling/ui/day_grid.h"

namespace ondi {
namespace {

constexpr int kLongueurNom = 255;

const QColor kVert(0, 128, 0);
const QColor kMarron(128, 0, 0);

// A name the editor may add or rename to (uniqueness is checked apart).
bool nomAjoutable(const QString &nom)
{
    return !nom.isEmpty() && !nom.startsWith(u'#') && !nom.startsWith(u'-');
}

} // namespace

TEditeurHebdomadaire::TEditeurHebdomadaire(TEmissions &emissions, const TDescriptionEditeur &description,
                                           QWidget *parent)
    : QWidget(parent)
    , m_emissions(emissions)
    , m_description(description)
{
    // The rows sit in the host's layout as if they were its own.
    m_colonne = new QVBoxLayout(this);
    m_colonne->setContentsMargins(0, 0, 0, 0);

    m_liste = new QComboBox;
    m_liste->setObjectName(description.Liste);
    m_liste->setEditable(true);
    // The buttons decide what a typed name becomes, never the Enter key.
    m_liste->setInsertPolicy(QComboBox::NoInsert);
    m_liste->lineEdit()->setMaxLength(kLongueurNom);
    if (description.LargeurNomVisible > 0) {
        m_liste->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_liste->setMinimumContentsLength(description.LargeurNomVisible);
    }
    m_liste->lineEdit()->installEventFilter(this);
    m_liste->installEventFilter(this);
    connect(m_liste, &QComboBox::editTextChanged, this, [this] { ListeChange(); });
    // A name picked from the list (a click in it, an arrow key, the wheel)
    // is chosen at once; a name typed once the operator leaves the combo.
    // Typing moves no item of the list.
    connect(m_liste, &QComboBox::currentIndexChanged, this, [this](int position) {
        if (!m_remplissage && position >= 0)
            confirmerChoix(m_liste->itemText(position));
    });
    connect(m_liste, &QComboBox::activated, this,
            [this](int position) { confirmerChoix(m_liste->itemText(position)); });
    m_ajouter = m_legendes.Legende(Bouton(description.Ajouter, QString()), description.TexteAjouter);
    m_renommer = m_legendes.Legende(Bouton(description.Renommer, QString()), description.TexteRenommer);
    m_supprimer = m_legendes.Legende(Bouton(description.Supprimer, QString()), description.TexteSupprimer);
    connect(m_ajouter, &QPushButton::clicked, this, &TEditeurHebdomadaire::AjouterClick);
    connect(m_renommer, &QPushButton::clicked, this, &TEditeurHebdomadaire::RenommerClick);
    connect(m_supprimer, &QPushButton::clicked, this, &TEditeurHebdomadaire::SupprimerClick);
    auto *ligneNom = new QHBoxLayout;
    if (description.TexteEtiquette > 0)
        ligneNom->addWidget(m_legendes.Etiquette(description.TexteEtiquette, m_liste));
    ligneNom->addWidget(m_liste, 1);
    ligneNom->addWidget(m_ajouter);
    ligneNom->addWidget(m_renommer);
    ligneNom->addWidget(m_supprimer);
    m_colonne->addLayout(ligneNom);
    if (description.TexteBulle > 0)
        m_legendes.Bulle(m_liste, description.TexteBulle);
    if (description.TexteNom > 0)
        m_legendes.Nom(m_liste, description.TexteNom);

    m_grille = new TGrilleJours(description.PrefixeBoite, description.PrefixeChamp);
    connect(m_grille, &TGrilleJours::BoiteCliquee, this, &TEditeurHebdomadaire::JourClick);
    connect(m_grille, &TGrilleJours::ChampModifie, this, &TEditeurHebdomadaire::ChampChange);
    connect(m_grille, &TGrilleJours::ChampEntre, this, &TEditeurHebdomadaire::ChampChange);
    connect(m_grille, &TGrilleJours::Quitte, this, &TEditeurHebdomadaire::Quitte);
    m_colonne->addWidget(m_grille);

    m_info = LabelInformation(description.Info);
    m_colonne->addWidget(m_info);
    m_colonne->addStretch(1);

    m_legendes.Inscrire(this);
    RegistreTraduction().InscrireActualisation(this, [this] {
        // The day named in the report may have changed.
        m_info->clear();
        // The week's text is written with the language's day names.
        m_emissions.LancerCalculPlanning(m_description.Type);
    });
}

TEditeurHebdomadaire::~TEditeurHebdomadaire() = default;

void TEditeurHebdomadaire::AjouterLigne(QLayout *ligne)
{
    // Above the report and the stretch under it.
    m_colonne->insertLayout(m_colonne->count() - 2, ligne);
}

// --- The kind's list -------------------------------------------------------------

qsizetype TEditeurHebdomadaire::nombre() const
{
    return m_description.Type == kTypeEmissions ? m_emissions.Emissions.size() : m_emissions.Evenements.size();
}

TEvenement &TEditeurHebdomadaire::evenement(int index)
{
    if (m_description.Type == kTypeEmissions)
        return m_emissions.Emissions[index];
    return m_emissions.Evenements[index];
}

int &TEditeurHebdomadaire::affiche()
{
    return m_description.Type == kTypeEmissions ? m_emissions.EmissionAffichee : m_emissions.EvenementAffiche;
}

bool TEditeurHebdomadaire::indexValide(int index) const
{
    return index >= 0 && index < nombre();
}

int TEditeurHebdomadaire::chercher(const QString &nom) const
{
    if (nom.isEmpty())
        return -1;
    const Qt::CaseSensitivity casse = m_description.OrdreAlphabetique ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (qsizetype i = 0; i < nombre(); ++i) {
        const QString &autre = m_description.Type == kTypeEmissions ? m_emissions.Emissions[i].Nom
                                                                    : m_emissions.Evenements[i].Nom;
        if (autre.compare(nom, casse) == 0)
            return int(i);
    }
    return -1;
}

// --- Filling -------------------------------------------------------------------

void TEditeurHebdomadaire::Remplir()
{
    {
        const QScopedValueRollback silence(m_remplissage, true);
        m_liste->clear();
        for (qsizetype i = 0; i < nombre(); ++i)
            insererNom(evenement(int(i)).Nom);
        m_liste->setCurrentIndex(-1);
        m_liste->clearEditText();
    }
    if (m_liste->count() == 0) {
        affiche() = -1;
        Desactiver(true);
        actualiserBoutons(-1);
    } else if (m_description.OrdreAlphabetique) {
        // The first name of the combo, which need not be the list's first.
        {
            const QScopedValueRollback silence(m_remplissage, true);
            m_liste->setCurrentIndex(0);
        }
        ListeChange();
    } else {
        Afficher(0, true);
    }
    m_choisi = affiche();
    m_choixOperateur = false;
}

void TEditeurHebdomadaire::Afficher(int index, bool selectionner)
{
    if (!indexValide(index))
        return;
    {
        const QScopedValueRollback silence(m_remplissage, true);
        affiche() = index;
        const TEvenement &e = evenement(index);
        activer(true);
        m_grille->Afficher(e.Jours);
        emit EvenementAffiche(index);
        if (selectionner)
            selectionnerNom(index, e.Nom);
    }
    if (selectionner) {
        m_choisi = index;
        actualiserBoutons(index);
    }
}

void TEditeurHebdomadaire::AfficherEnCours(int index)
{
    if (!m_choixOperateur)
        Afficher(index, true);
}

void TEditeurHebdomadaire::Desactiver(bool effacer)
{
    const QScopedValueRollback silence(m_remplissage, true);
    activer(false);
    emit EditeurDesactive(effacer);
    if (effacer)
        m_grille->Effacer();
}

void TEditeurHebdomadaire::activer(bool actif)
{
    m_info->setEnabled(actif);
    m_grille->Activer(actif);
}

void TEditeurHebdomadaire::actualiserBoutons(int trouve)
{
    if (trouve >= 0) {
        m_ajouter->setEnabled(false);
        m_renommer->setEnabled(false);
        m_supprimer->setEnabled(true);
        return;
    }
    const bool ajoutable = nomAjoutable(m_liste->currentText().trimmed());
    m_ajouter->setEnabled(ajoutable);
    m_renommer->setEnabled(ajoutable && indexValide(affiche()));
    m_supprimer->setEnabled(false);
}

// --- The name combo and its buttons ----------------------------------------------

void TEditeurHebdomadaire::ListeChange()
{
    if (m_remplissage)
        return;
    m_choixOperateur = true;
    const int trouve = chercher(m_liste->currentText().trimmed());
    if (trouve >= 0) {
        Afficher(trouve, false);
    } else {
        // The text went through another event's name (the combo completes
        // "I" into "Info" at the first key): the editor is the chosen
        // event's again, the one "Renommer" renames.
        if (indexValide(m_choisi) && m_choisi != affiche())
            Afficher(m_choisi, false);
        Desactiver(false);
    }
    actualiserBoutons(trouve);
}

void TEditeurHebdomadaire::confirmerChoix(const QString &nom)
{
    const int trouve = chercher(nom.trimmed());
    if (trouve >= 0)
        m_choisi = trouve;
}

void TEditeurHebdomadaire::AjouterClick()
{
    const QString nom = m_liste->currentText().trimmed().left(kLongueurNom);
    if (!nomAjoutable(nom) || chercher(nom) >= 0)
        return;
    if (m_description.Type == kTypeEmissions) {
        TEvenementPodcastable e;
        e.Nom = nom;
        m_emissions.Emissions.append(e);
    } else {
        TEvenement e;
        e.Nom = nom;
        m_emissions.Evenements.append(e);
    }
    m_emissions.SauvegarderEvenements(m_description.Type);
    {
        const QScopedValueRollback silence(m_remplissage, true);
        insererNom(nom);
    }
    const int index = int(nombre()) - 1;
    m_choixOperateur = true;
    Afficher(index, true);
    emit Ajoute(index);
    // "Ajouter" greys itself once the name is stored: the keyboard goes on
    // with the new item's name, where the operator sees it.
    if (m_liste->isVisible())
        m_liste->setFocus();
}

void TEditeurHebdomadaire::RenommerClick()
{
    const int index = affiche();
    const QString tape = m_liste->currentText();
    const QString nom = tape.trimmed().left(kLongueurNom);
    if (!indexValide(index) || !nomAjoutable(nom) || chercher(nom) >= 0)
        return;
    m_choixOperateur = true;
    TEvenement &e = evenement(index);
    const QString ancien = e.Nom;
    e.Nom = nom;
    {
        const QScopedValueRollback silence(m_remplissage, true);
        if (m_description.OrdreAlphabetique) {
            retirerNom(index, ancien);
            insererNom(nom);
        } else if (index < m_liste->count()) {
            // The item keeps the text as typed; the editor shows the name.
            m_liste->setItemText(index, tape);
        }
    }
    emit Renomme(index);
    m_emissions.SauvegarderEvenements(m_description.Type);
    // The combo now names the renamed event: show it again (the typing of
    // the new name had disabled the editor).
    Afficher(index, true);
}

void TEditeurHebdomadaire::SupprimerClick()
{
    const int index = affiche();
    if (!indexValide(index))
        return;
    if (!ConfirmerParBoite(this, u'\n' + Texte(m_description.TexteSuppression)))
        return;
    m_choixOperateur = true;
    emit Supprime(index);
    const QString nom = evenement(index).Nom;
    if (m_description.Type == kTypeEmissions)
        m_emissions.Emissions.removeAt(index);
    else
        m_emissions.Evenements.removeAt(index);
    affiche() = -1;
    m_emissions.SauvegarderEvenements(m_description.Type);
    {
        const QScopedValueRollback silence(m_remplissage, true);
        retirerNom(index, nom);
    }
    const int reste = int(nombre());
    if (reste > 0) {
        Afficher(std::min(index, reste - 1), true);
        return;
    }
    Desactiver(true);
    {
        const QScopedValueRollback silence(m_remplissage, true);
        m_liste->clear();
        m_liste->clearEditText();
    }
    affiche() = -1;
    m_choisi = -1;
    actualiserBoutons(-1);
    m_liste->setFocus();
}

// --- The days --------------------------------------------------------------------

void TEditeurHebdomadaire::JourClick(int jour)
{
    if (m_remplissage || !indexValide(affiche()))
        return;
    m_choixOperateur = true;
    m_grille->LireActifs(evenement(affiche()).Jours);
    emit JoursLus(affiche());
    ChampChange(jour);
}

void TEditeurHebdomadaire::ChampChange(int jour)
{
    if (m_remplissage || jour < 0 || jour > 6 || !indexValide(affiche()))
        return;
    m_choixOperateur = true;
    TPlageJour &plage = evenement(affiche()).Jours[std::size_t(jour)];
    const QString nomJour = NomsJours().value(jour);
    int debut = -1;
    int fin = -1;
    if (AnalyserPlageHoraire(m_grille->champ(jour)->text(), debut, fin)) {
        const QString chevauchement = m_description.Type == kTypeEmissions
            ? m_emissions.ChevauchementEmission(jour, debut, fin)
            : m_emissions.ChevauchementEvenement(jour, debut, fin);
        if (chevauchement.isEmpty()) {
            plage.Debut = debut;
            plage.Fin = fin;
            informer(Texte(38).replace(u'%', nomJour), kVert);
        } else {
            plage.Debut = -1;
            plage.Fin = -1;
            informer(chevauchement, kMarron);
        }
    } else {
        plage.Debut = -1;
        plage.Fin = -1;
        informer(Texte(39).replace(u'%', nomJour), kMarron);
    }
    m_emissions.ProgrammerSauvegardeDifferee(m_description.Type);
}

void TEditeurHebdomadaire::Quitte()
{
    m_info->clear();
}

void TEditeurHebdomadaire::informer(const QString &texte, const QColor &couleur)
{
    QPalette palette = m_info->palette();
    palette.setColor(QPalette::WindowText, couleur);
    m_info->setPalette(palette);
    m_info->setText(texte);
}

bool TEditeurHebdomadaire::eventFilter(QObject *objet, QEvent *evenement)
{
    if ((objet == m_liste || objet == m_liste->lineEdit()) && evenement->type() == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent *>(evenement)->key();
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter)
            return true;
    }
    // The whole name selected, to type another over it: the item it names,
    // shown and editable, is the one the new name is for. A completion only
    // ever selects the end of a name. Seen as the key is first offered: the
    // window's own handling of Ctrl+A in its fields may take the key itself.
    if ((objet == m_liste || objet == m_liste->lineEdit())
        && (evenement->type() == QEvent::ShortcutOverride || evenement->type() == QEvent::KeyPress)
        && static_cast<QKeyEvent *>(evenement)->matches(QKeySequence::SelectAll))
        confirmerChoix(m_liste->currentText());
    // The operator leaves the combo (to a day, a button, another page): the
    // name typed there is chosen. The window losing the keyboard, or the
    // combo's own list opening, is no such leaving.
    if ((objet == m_liste || objet == m_liste->lineEdit()) && evenement->type() == QEvent::FocusOut) {
        const Qt::FocusReason raison = static_cast<QFocusEvent *>(evenement)->reason();
        if (raison != Qt::ActiveWindowFocusReason && raison != Qt::PopupFocusReason)
            confirmerChoix(m_liste->currentText());
    }
    return QWidget::eventFilter(objet, evenement);
}

// --- The combo's items -------------------------------------------------------------

void TEditeurHebdomadaire::insererNom(const QString &nom)
{
    if (!m_description.OrdreAlphabetique) {
        m_liste->addItem(nom);
        return;
    }
    // Collated rather than compared by code point, so accented names sort
    // among their letters.
    QCollator ordre;
    ordre.setCaseSensitivity(Qt::CaseInsensitive);
    int position = 0;
    while (position < m_liste->count() && ordre.compare(m_liste->itemText(position), nom) <= 0)
        ++position;
    m_liste->insertItem(position, nom);
}

void TEditeurHebdomadaire::retirerNom(int index, const QString &nom)
{
    // In the list's order an item is found by its place: its text may be
    // the name as it was typed.
    const int position = m_description.OrdreAlphabetique
        ? m_liste->findText(nom, Qt::MatchExactly | Qt::MatchCaseSensitive)
        : (index < m_liste->count() ? index : -1);
    if (position >= 0)
        m_liste->removeItem(position);
}

void TEditeurHebdomadaire::selectionnerNom(int index, const QString &nom)
{
    const int position = m_description.OrdreAlphabetique
        ? m_liste->findText(nom, Qt::MatchExactly | Qt::MatchCaseSensitive)
        : index;
    if (position >= 0)
        m_liste->setCurrentIndex(position);
    m_liste->setEditText(nom);
}

} // namespace ondi
