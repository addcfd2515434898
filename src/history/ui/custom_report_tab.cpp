#include "history/ui/custom_report_tab.h"

#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/page_widgets.h"
#include "foundation/ui/report_controls.h"
#include "foundation/ui/shared_handlers.h"

#include <QButtonGroup>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace ondi {
namespace {

// The tab's texts in the language in force.
constexpr int kTexteOnglet = 800;       // "Personnalisé"
constexpr int kTexteRegroupement = 801; // "Regroupement"
// "Aucun" (the grouping choice shared with the messages' "(Aucun)"), "Par
// titre", "Par artiste".
constexpr int kTextesRegroupement[3] = {94, 802, 803};
constexpr int kTexteClassement = 804; // "Classement :"
constexpr int kTexteFichier = 531;    // "Fichier :"
// Names for the screen reader only: these buttons show a sign.
constexpr int kTexteHaut = 805;    // "Monter le critère"
constexpr int kTexteBas = 806;     // "Descendre le critère"
constexpr int kTexteChoisir = 808; // "Choisir le fichier"
constexpr int kTexteFichierInvalide = 526;
// The digit an item of the sort list stands for.
constexpr int kRoleChiffre = Qt::UserRole;

// The sort list: its own drag, where the dragged item follows the mouse at
// once instead of waiting for the drop, and the arrows with Ctrl or Shift.
class ListeClassement final : public QListWidget
{
public:
    explicit ListeClassement(TOngletRapportPerso &onglet)
        : m_onglet(onglet)
    {
        setDragEnabled(true);
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setSelectionMode(QAbstractItemView::SingleSelection);
    }

protected:
    void mousePressEvent(QMouseEvent *evenement) override
    {
        QListWidget::mousePressEvent(evenement);
        m_onglet.Playlist_RapportPerso_ClassementListeMouseDown(indexAt(evenement->position().toPoint()).row());
    }

    void startDrag(Qt::DropActions) override
    {
        // The items move while the drag goes on: the drop has nothing left
        // to do, and nothing is removed when it ends.
        auto *drag = new QDrag(this);
        auto *donnees = new QMimeData;
        donnees->setData(QStringLiteral("application/x-ondivelkaster-classement"), {});
        drag->setMimeData(donnees);
        drag->exec(Qt::MoveAction);
    }

    void dragEnterEvent(QDragEnterEvent *evenement) override
    {
        if (evenement->source() == this)
            evenement->acceptProposedAction();
        else
            evenement->ignore();
    }

    void dragMoveEvent(QDragMoveEvent *evenement) override
    {
        if (m_onglet.Playlist_RapportPerso_ClassementListeDragOver(evenement->source() == this,
                                                                   indexAt(evenement->position().toPoint()).row()))
            evenement->acceptProposedAction();
        else
            evenement->ignore();
    }

    void dropEvent(QDropEvent *evenement) override
    {
        if (evenement->source() == this)
            evenement->acceptProposedAction();
        else
            evenement->ignore();
    }

    void keyPressEvent(QKeyEvent *evenement) override
    {
        if (m_onglet.Playlist_RapportPerso_ClassementListeKeyDown(evenement->key(), evenement->modifiers()))
            evenement->accept();
        else
            QListWidget::keyPressEvent(evenement);
    }

private:
    TOngletRapportPerso &m_onglet;
};

} // namespace

TOngletRapportPerso::TOngletRapportPerso(TReglagesRapportPerso &reglages, QWidget *parent)
    : QWidget(parent)
    , m_reglages(reglages)
{
    setObjectName(QStringLiteral("OngletRapportPerso"));
    construire();
    Recharger();
    // The criteria are named again once the window runs; at start the list
    // takes its names as it is filled.
    RegistreTraduction().InscrireActualisation(this, [this] {
        if (HorlogeActive && HorlogeActive())
            RemplirTriRapportPerso({});
    });
}

void TOngletRapportPerso::construire()
{
    auto *boite = m_legendes.Legende(new QGroupBox(this), kTexteRegroupement);
    boite->setObjectName(QStringLiteral("Playlist_RapportPerso_Regroupement"));
    auto *groupe = new QButtonGroup(this);
    auto *grille = new QGridLayout(boite);
    for (int i = 0; i < 3; ++i) {
        const QString nom = QStringLiteral("Playlist_RapportPerso_Regroupement%1").arg(i + 1);
        auto *bouton = new QRadioButton(boite);
        bouton->setObjectName(nom);
        groupe->addButton(bouton, i);
        auto *label = m_legendes.Legende(new QLabel(boite), kTextesRegroupement[i]);
        label->setObjectName(nom + QStringLiteral("Label"));
        label->setTextFormat(Qt::PlainText);
        label->setBuddy(bouton);
        label->installEventFilter(this);
        grille->addWidget(bouton, i, 0);
        grille->addWidget(label, i, 1);
        m_regroupements[i] = bouton;
        m_legendesRegroupement[i] = label;
    }
    grille->setColumnStretch(1, 1);
    // Only the button turned on speaks: a change toggles two.
    connect(m_regroupements[0], &QRadioButton::toggled, this, [this](bool coche) {
        if (coche)
            Playlist_RapportPerso_Regroupement1Click();
    });
    connect(m_regroupements[1], &QRadioButton::toggled, this, [this](bool coche) {
        if (coche)
            Playlist_RapportPerso_Regroupement2Click();
    });
    connect(m_regroupements[2], &QRadioButton::toggled, this, [this](bool coche) {
        if (coche)
            Playlist_RapportPerso_Regroupement3Click();
    });

    m_classement = new ListeClassement(*this);
    m_classement->setParent(this);
    m_classement->setObjectName(QStringLiteral("Playlist_RapportPerso_ClassementListe"));
    m_classement->setItemDelegate(new TDessinCentre(m_classement));
    auto *legendeClassement = m_legendes.Etiquette(kTexteClassement, m_classement);
    connect(m_classement, &QListWidget::currentRowChanged, this,
            &TOngletRapportPerso::Playlist_RapportPerso_ClassementListeClick);

    m_haut = new QToolButton(this);
    m_haut->setObjectName(QStringLiteral("Playlist_RapportPerso_ClassementHaut"));
    m_haut->setArrowType(Qt::UpArrow);
    m_legendes.Bulle(m_haut, kTexteHaut);
    m_legendes.Nom(m_haut, kTexteHaut);
    connect(m_haut, &QToolButton::clicked, this, &TOngletRapportPerso::Playlist_RapportPerso_ClassementHautClick);
    m_bas = new QToolButton(this);
    m_bas->setObjectName(QStringLiteral("Playlist_RapportPerso_ClassementBas"));
    m_bas->setArrowType(Qt::DownArrow);
    m_legendes.Bulle(m_bas, kTexteBas);
    m_legendes.Nom(m_bas, kTexteBas);
    connect(m_bas, &QToolButton::clicked, this, &TOngletRapportPerso::Playlist_RapportPerso_ClassementBasClick);

    auto *boutons = new QVBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(m_haut);
    boutons->addWidget(m_bas);
    boutons->addStretch(1);
    auto *ligneClassement = new QHBoxLayout;
    ligneClassement->addWidget(m_classement, 1);
    ligneClassement->addLayout(boutons);

    m_fichier = EditionNommee(QStringLiteral("Personnalise_Fichier"));
    m_fichier->setParent(this);
    m_fichier->setReadOnly(true);
    auto *legendeFichier = m_legendes.Etiquette(kTexteFichier, m_fichier);
    auto *choisir = Bouton(QStringLiteral("Personnalise_FichierChoisir"), QStringLiteral("..."));
    m_legendes.Nom(choisir, kTexteChoisir);
    connect(choisir, &QPushButton::clicked, this, &TOngletRapportPerso::Personnalise_FichierChoisirClick);
    auto *ligneFichier = new QHBoxLayout;
    ligneFichier->addWidget(legendeFichier);
    ligneFichier->addWidget(m_fichier, 1);
    ligneFichier->addWidget(choisir);

    m_legendes.Inscrire(this, [this] { LegenderPage(this, Texte(kTexteOnglet)); });

    auto *disposition = new QVBoxLayout(this);
    disposition->addWidget(boite);
    disposition->addWidget(legendeClassement);
    disposition->addLayout(ligneClassement, 1);
    disposition->addLayout(ligneFichier);
}

void TOngletRapportPerso::Recharger()
{
    m_chargement = true;
    const int regroupement = qBound(int(kRegroupementAucun), m_reglages.Regroupement, int(kRegroupementArtiste));
    m_regroupements[regroupement]->setChecked(true);
    RemplirTriRapportPerso(m_reglages.Classement);
    m_fichier->setText(m_reglages.Fichier);
    m_chargement = false;
}

void TOngletRapportPerso::RemplirTriRapportPerso(const QString &code)
{
    if (!code.isEmpty()) {
        m_classement->clear();
        for (QChar chiffre : code) {
            auto *element = new QListWidgetItem(m_classement);
            element->setData(kRoleChiffre, chiffre);
        }
        m_classement->setCurrentRow(0);
        Playlist_RapportPerso_ClassementListeClick();
        ecrireClassement();
    }
    for (int i = 0; i < m_classement->count(); ++i) {
        QListWidgetItem *element = m_classement->item(i);
        element->setText(TexteCritereTri(element->data(kRoleChiffre).toChar()));
    }
}

TTravailRapportPerso TOngletRapportPerso::Travail() const
{
    QString code;
    for (int i = 0; i < m_classement->count(); ++i)
        code += m_classement->item(i)->data(kRoleChiffre).toChar();
    return {code, m_fichier->text()};
}

QString TOngletRapportPerso::VerifierAvantRapport() const
{
    const QString chemin = m_fichier->text();
    if (!chemin.isEmpty() && QFileInfo(chemin).absoluteDir().exists())
        return {};
    return u'\n' + Texte(kTexteFichierInvalide);
}

void TOngletRapportPerso::Personnalise_FichierChoisirClick()
{
    QString proposition = m_fichier->text();
    if (!proposition.isEmpty()) {
        const QFileInfo actuel(proposition);
        proposition = actuel.dir().filePath(actuel.completeBaseName() + QStringLiteral(".csv"));
    }
    TChoixFichier choix;
    choix.fichier = proposition;
    choix.filtres = QStringList{QStringLiteral("CSV (*.csv)")};
    choix.suffixe = QStringLiteral("csv");
    m_fichier->setText(ChoisirFichierAEnregistrer(window(), choix));
    m_reglages.Fichier = m_fichier->text();
}

void TOngletRapportPerso::Playlist_RapportPerso_Regroupement1Click()
{
    regroupementClick(kRegroupementAucun);
}

void TOngletRapportPerso::Playlist_RapportPerso_Regroupement2Click()
{
    regroupementClick(kRegroupementTitre);
}

void TOngletRapportPerso::Playlist_RapportPerso_Regroupement3Click()
{
    regroupementClick(kRegroupementArtiste);
}

void TOngletRapportPerso::regroupementClick(int regroupement)
{
    m_reglages.Regroupement = regroupement;
    // While the settings are loaded at start, the stored order stands.
    if (m_chargement || !HorlogeActive || !HorlogeActive())
        return;
    RemplirTriRapportPerso(CodeTriDefaut(regroupement));
}

void TOngletRapportPerso::Playlist_RapportPerso_Regroupement1LabelClick()
{
    m_regroupements[0]->setChecked(true);
}

void TOngletRapportPerso::Playlist_RapportPerso_Regroupement2LabelClick()
{
    m_regroupements[1]->setChecked(true);
}

void TOngletRapportPerso::Playlist_RapportPerso_Regroupement3LabelClick()
{
    m_regroupements[2]->setChecked(true);
}

void TOngletRapportPerso::Playlist_RapportPerso_ClassementListeClick()
{
    const int ligne = m_classement->currentRow();
    m_haut->setEnabled(ligne > 0);
    m_bas->setEnabled(ligne >= 0 && ligne < m_classement->count() - 1);
}

void TOngletRapportPerso::Playlist_RapportPerso_ClassementHautClick()
{
    const int ligne = m_classement->currentRow();
    if (ligne > 0)
        deplacer(ligne, ligne - 1);
}

void TOngletRapportPerso::Playlist_RapportPerso_ClassementBasClick()
{
    const int ligne = m_classement->currentRow();
    if (ligne >= 0 && ligne < m_classement->count() - 1)
        deplacer(ligne, ligne + 1);
}

bool TOngletRapportPerso::Playlist_RapportPerso_ClassementListeKeyDown(int touche, Qt::KeyboardModifiers modificateurs)
{
    if (!(modificateurs & (Qt::ControlModifier | Qt::ShiftModifier)))
        return false;
    if (touche == Qt::Key_Up)
        Playlist_RapportPerso_ClassementHautClick();
    else if (touche == Qt::Key_Down)
        Playlist_RapportPerso_ClassementBasClick();
    else
        return false;
    return true;
}

void TOngletRapportPerso::Playlist_RapportPerso_ClassementListeMouseDown(int ligne)
{
    m_glisse = ligne;
    Playlist_RapportPerso_ClassementListeClick();
}

bool TOngletRapportPerso::Playlist_RapportPerso_ClassementListeDragOver(bool depuisLaListe, int ligne)
{
    if (!depuisLaListe)
        return false;
    if (ligne >= 0 && ligne < m_classement->count() && m_glisse >= 0 && m_glisse < m_classement->count()
        && ligne != m_glisse) {
        deplacer(m_glisse, ligne);
        m_glisse = ligne;
    }
    return true;
}

void TOngletRapportPerso::deplacer(int de, int vers)
{
    QListWidgetItem *element = m_classement->takeItem(de);
    m_classement->insertItem(vers, element);
    m_classement->setCurrentRow(vers);
    Playlist_RapportPerso_ClassementListeClick();
    ecrireClassement();
}

void TOngletRapportPerso::ecrireClassement()
{
    m_reglages.Classement = Travail().CodeTri;
}

bool TOngletRapportPerso::eventFilter(QObject *objet, QEvent *evenement)
{
    if (evenement->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *souris = static_cast<QMouseEvent *>(evenement);
    const auto *label = qobject_cast<QWidget *>(objet);
    if (souris->button() != Qt::LeftButton || !label || !label->rect().contains(souris->position().toPoint()))
        return false;
    if (objet == m_legendesRegroupement[0])
        Playlist_RapportPerso_Regroupement1LabelClick();
    else if (objet == m_legendesRegroupement[1])
        Playlist_RapportPerso_Regroupement2LabelClick();
    else if (objet == m_legendesRegroupement[2])
        Playlist_RapportPerso_Regroupement3LabelClick();
    else
        return false;
    return true;
}

} // namespace ondi
