#include "advertising/ui/ad_campaigns_page.h"
#include "advertising/ad_web_report.h"

#include "advertising/ad_campaign_editor.h"
#include "advertising/ad_lists.h"
#include "foundation/dates.h"
#include "foundation/texts.h"
#include "foundation/ui/shared_handlers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTimeEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace ondi {
namespace {

// ListeCampagnesDrawItem: each campaign in the colour of its state, on
// white; the selected item in the highlight text colour.
class TDelegueCampagnes final : public QStyledItemDelegate
{
public:
    TDelegueCampagnes(TEditeurCampagnes &editeur, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_editeur(editeur)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto &campagnes = m_editeur.Listes().Campagnes.elements;
        const int ligne = index.row();
        const TCampagne *c = ligne >= 0 && ligne < campagnes.size() ? &campagnes.at(ligne) : nullptr;
        QColor couleur;
        switch (CouleurDeCampagne(c, MaintenantUnixLocale())) {
        case CouleurCampagne::Bleu:
            couleur = Qt::blue;
            break;
        case CouleurCampagne::Rouge:
            couleur = Qt::red;
            break;
        case CouleurCampagne::Vert:
            couleur = QColor(0, 128, 0);
            break;
        case CouleurCampagne::Gris:
            couleur = Qt::gray;
            break;
        }
        if (!(option->state & QStyle::State_Selected)) {
            option->palette.setColor(QPalette::Text, couleur);
            option->backgroundBrush = QBrush(Qt::white);
        }
    }

private:
    TEditeurCampagnes &m_editeur;
};

QDateTime dateHeure(qint64 t)
{
    return DateHeureDepuisUnixLocale(t);
}

QPushButton *bouton(QWidget *parent, const char *nom, const QString &texte)
{
    auto *b = new QPushButton(texte, parent);
    b->setObjectName(QLatin1String(nom));
    b->setAccessibleName(texte);
    return b;
}

// A list of centred items, several of which may be selected
// (PubCampagnesDiffusions_JoursDrawItem).
QListWidget *listeCentree(QWidget *parent, const char *nom, const QString &libelle, const QStringList &items)
{
    auto *liste = new QListWidget(parent);
    liste->setObjectName(QLatin1String(nom));
    liste->setAccessibleName(libelle);
    liste->setSelectionMode(QAbstractItemView::ExtendedSelection);
    liste->addItems(items);
    liste->setItemDelegate(new TDessinCentre(liste));
    return liste;
}

int masque(const QListWidget *liste)
{
    int m = 0;
    for (int i = 0; i < liste->count(); ++i) {
        if (liste->item(i)->isSelected())
            m |= 1 << i;
    }
    return m;
}

void selectionner(QListWidget *liste, int m)
{
    for (int i = 0; i < liste->count(); ++i)
        liste->item(i)->setSelected((m >> i) & 1);
}

void remplir(QComboBox *combo, const QStringList &noms)
{
    QStringList actuels;
    for (int i = 0; i < combo->count(); ++i)
        actuels.append(combo->itemText(i));
    if (actuels == noms)
        return;
    const QString texte = combo->currentText();
    combo->clear();
    combo->addItems(noms);
    combo->setEditText(texte);
}

} // namespace

TPagePubCampagnes::TPagePubCampagnes(TEditeurCampagnes &editeur, QWidget *parent)
    : QWidget(parent)
    , m_editeur(editeur)
{
    setObjectName(QStringLiteral("PagePubCampagnes"));
    setWindowTitle(QStringLiteral("Campagnes"));

    auto *libelleCampagnes = new QLabel(QStringLiteral("Campagne :"), this);
    ListeCampagnes = new QComboBox(this);
    ListeCampagnes->setObjectName(QStringLiteral("ListeCampagnes"));
    ListeCampagnes->setEditable(true);
    ListeCampagnes->setInsertPolicy(QComboBox::NoInsert);
    ListeCampagnes->setCompleter(nullptr);
    ListeCampagnes->setItemDelegate(new TDelegueCampagnes(editeur, ListeCampagnes));
    ListeCampagnes->setMinimumContentsLength(24);
    libelleCampagnes->setBuddy(ListeCampagnes);
    PubCampagnes_Ajouter = bouton(this, "PubCampagnes_Ajouter", QStringLiteral("Ajouter"));
    PubCampagnes_Renommer = bouton(this, "PubCampagnes_Renommer", QStringLiteral("Renommer"));
    PubCampagnes_Supprimer = bouton(this, "PubCampagnes_Supprimer", QStringLiteral("Supprimer"));

    // The campaign editor.
    m_groupe = new QGroupBox(QStringLiteral("Campagne"), this);
    m_groupe->setObjectName(QStringLiteral("PubCampagnes_Groupe"));
    m_libelleSources = new QLabel(QStringLiteral("Répertoire des spots :"), m_groupe);
    PubCampagnes_Sources = new QLineEdit(m_groupe);
    PubCampagnes_Sources->setObjectName(QStringLiteral("PubCampagnes_Sources"));
    m_libelleSources->setBuddy(PubCampagnes_Sources);
    PubCampagnes_Sources2 = bouton(m_groupe, "PubCampagnes_Sources2", QStringLiteral("..."));
    PubCampagnes_Sources2->setAccessibleName(QStringLiteral("Choisir le répertoire des spots"));
    PubCampagnes_SourcesTest = bouton(m_groupe, "PubCampagnes_SourcesTest", QStringLiteral("Ouvrir"));
    PubCampagnes_SourcesTest->setAccessibleName(QStringLiteral("Ouvrir le répertoire des spots"));

    m_libelleAnnonceurs = new QLabel(QStringLiteral("Annonceur :"), m_groupe);
    ListeAnnonceurs = new QComboBox(m_groupe);
    ListeAnnonceurs->setObjectName(QStringLiteral("ListeAnnonceurs"));
    ListeAnnonceurs->setEditable(true);
    ListeAnnonceurs->setInsertPolicy(QComboBox::NoInsert);
    ListeAnnonceurs->setCompleter(nullptr);
    ListeAnnonceurs->setMinimumContentsLength(24);
    m_libelleAnnonceurs->setBuddy(ListeAnnonceurs);

    auto *libelleJours = new QLabel(QStringLiteral("Jours :"), m_groupe);
    PubCampagnesDiffusions_Jours = listeCentree(m_groupe, "PubCampagnesDiffusions_Jours", QStringLiteral("Jours"),
                                                NomsJours());
    libelleJours->setBuddy(PubCampagnesDiffusions_Jours);
    QStringList heures;
    for (int h = 0; h < 24; ++h)
        heures.append(QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')));
    auto *libelleHeures = new QLabel(QStringLiteral("Heures :"), m_groupe);
    PubCampagnesDiffusions_Heures = listeCentree(m_groupe, "PubCampagnesDiffusions_Heures", QStringLiteral("Heures"),
                                                 heures);
    libelleHeures->setBuddy(PubCampagnesDiffusions_Heures);

    m_libelleQuantite = new QLabel(QStringLiteral("Diffusions par jour :"), m_groupe);
    PubCampagnesDiffusions_Quantite = new QSpinBox(m_groupe);
    PubCampagnesDiffusions_Quantite->setObjectName(QStringLiteral("PubCampagnesDiffusions_Quantite"));
    PubCampagnesDiffusions_Quantite->setRange(0, TEditeurCampagnes::kQuantiteMax);
    m_libelleQuantite->setBuddy(PubCampagnesDiffusions_Quantite);
    auto *libelleDegre = new QLabel(QStringLiteral("Degré de priorité :"), m_groupe);
    PubCampagnes_Degre = new QSpinBox(m_groupe);
    PubCampagnes_Degre->setObjectName(QStringLiteral("PubCampagnes_Degre"));
    PubCampagnes_Degre->setRange(TEditeurCampagnes::kDegreMin, TEditeurCampagnes::kDegreMax);
    libelleDegre->setBuddy(PubCampagnes_Degre);

    auto *libelleDebut = new QLabel(QStringLiteral("Début :"), m_groupe);
    PubCampagnesPeriode_DebutJour = new QDateEdit(m_groupe);
    PubCampagnesPeriode_DebutJour->setObjectName(QStringLiteral("PubCampagnesPeriode_DebutJour"));
    PubCampagnesPeriode_DebutJour->setCalendarPopup(true);
    PubCampagnesPeriode_DebutJour->setAccessibleName(QStringLiteral("Jour de début"));
    libelleDebut->setBuddy(PubCampagnesPeriode_DebutJour);
    PubCampagnesPeriode_DebutHeure = new QTimeEdit(m_groupe);
    PubCampagnesPeriode_DebutHeure->setObjectName(QStringLiteral("PubCampagnesPeriode_DebutHeure"));
    PubCampagnesPeriode_DebutHeure->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    PubCampagnesPeriode_DebutHeure->setAccessibleName(QStringLiteral("Heure de début"));
    auto *libelleFin = new QLabel(QStringLiteral("Fin :"), m_groupe);
    PubCampagnesPeriode_FinJour = new QDateEdit(m_groupe);
    PubCampagnesPeriode_FinJour->setObjectName(QStringLiteral("PubCampagnesPeriode_FinJour"));
    PubCampagnesPeriode_FinJour->setCalendarPopup(true);
    PubCampagnesPeriode_FinJour->setAccessibleName(QStringLiteral("Jour de fin"));
    libelleFin->setBuddy(PubCampagnesPeriode_FinJour);
    PubCampagnesPeriode_FinHeure = new QTimeEdit(m_groupe);
    PubCampagnesPeriode_FinHeure->setObjectName(QStringLiteral("PubCampagnesPeriode_FinHeure"));
    PubCampagnesPeriode_FinHeure->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    PubCampagnesPeriode_FinHeure->setAccessibleName(QStringLiteral("Heure de fin"));
    PubCampagnesPeriode_Suspendre = new QCheckBox(QStringLiteral("Suspendre la campagne"), m_groupe);
    PubCampagnesPeriode_Suspendre->setObjectName(QStringLiteral("PubCampagnesPeriode_Suspendre"));
    auto *libelleCommentaire = new QLabel(QStringLiteral("Commentaire :"), m_groupe);
    PubCampagnesDiffusions_Commentaire = new QPlainTextEdit(m_groupe);
    PubCampagnesDiffusions_Commentaire->setObjectName(QStringLiteral("PubCampagnesDiffusions_Commentaire"));
    PubCampagnesDiffusions_Commentaire->setAccessibleName(QStringLiteral("Commentaire de la campagne"));
    libelleCommentaire->setBuddy(PubCampagnesDiffusions_Commentaire);

    auto *grille = new QGridLayout(m_groupe);
    grille->addWidget(m_libelleSources, 0, 0);
    auto *ligneSources = new QHBoxLayout;
    ligneSources->addWidget(PubCampagnes_Sources, 1);
    ligneSources->addWidget(PubCampagnes_Sources2);
    ligneSources->addWidget(PubCampagnes_SourcesTest);
    grille->addLayout(ligneSources, 0, 1, 1, 3);
    grille->addWidget(libelleJours, 1, 0);
    grille->addWidget(PubCampagnesDiffusions_Jours, 2, 0, 4, 1);
    grille->addWidget(libelleHeures, 1, 1);
    grille->addWidget(PubCampagnesDiffusions_Heures, 2, 1, 4, 1);
    grille->addWidget(m_libelleQuantite, 1, 2);
    grille->addWidget(PubCampagnesDiffusions_Quantite, 1, 3);
    grille->addWidget(libelleDegre, 2, 2);
    grille->addWidget(PubCampagnes_Degre, 2, 3);
    grille->addWidget(libelleDebut, 3, 2);
    auto *ligneDebut = new QHBoxLayout;
    ligneDebut->addWidget(PubCampagnesPeriode_DebutJour);
    ligneDebut->addWidget(PubCampagnesPeriode_DebutHeure);
    grille->addLayout(ligneDebut, 3, 3);
    grille->addWidget(libelleFin, 4, 2);
    auto *ligneFin = new QHBoxLayout;
    ligneFin->addWidget(PubCampagnesPeriode_FinJour);
    ligneFin->addWidget(PubCampagnesPeriode_FinHeure);
    grille->addLayout(ligneFin, 4, 3);
    grille->addWidget(PubCampagnesPeriode_Suspendre, 5, 2, 1, 2);
    grille->addWidget(libelleCommentaire, 6, 0);
    grille->addWidget(PubCampagnesDiffusions_Commentaire, 7, 0, 1, 4);

    // The advertiser editor.
    m_groupeAnnonceur = new QGroupBox(QStringLiteral("Annonceur"), this);
    m_groupeAnnonceur->setObjectName(QStringLiteral("PubCampagnes_GroupeAnnonceur"));
    PubCampagnesAnnonceurs_Ajouter = bouton(m_groupeAnnonceur, "PubCampagnesAnnonceurs_Ajouter",
                                            QStringLiteral("Ajouter"));
    PubCampagnesAnnonceurs_Ajouter->setAccessibleName(QStringLiteral("Ajouter l'annonceur"));
    PubCampagnesAnnonceurs_Renommer = bouton(m_groupeAnnonceur, "PubCampagnesAnnonceurs_Renommer",
                                             QStringLiteral("Renommer"));
    PubCampagnesAnnonceurs_Renommer->setAccessibleName(QStringLiteral("Renommer l'annonceur"));
    PubCampagnesAnnonceurs_Supprimer = bouton(m_groupeAnnonceur, "PubCampagnesAnnonceurs_Supprimer",
                                              QStringLiteral("Supprimer"));
    PubCampagnesAnnonceurs_Supprimer->setAccessibleName(QStringLiteral("Supprimer l'annonceur"));
    auto *libelleLogin = new QLabel(QStringLiteral("Identifiant :"), m_groupeAnnonceur);
    PubCampagnesAnnonceurs_Login = new QLineEdit(m_groupeAnnonceur);
    PubCampagnesAnnonceurs_Login->setObjectName(QStringLiteral("PubCampagnesAnnonceurs_Login"));
    PubCampagnesAnnonceurs_Login->setMaxLength(TEditeurCampagnes::kLongueurMaxIdentifiant);
    libelleLogin->setBuddy(PubCampagnesAnnonceurs_Login);
    PubCampagnesAnnonceurs_LoginInfos = new QLabel(Texte(625), m_groupeAnnonceur);
    PubCampagnesAnnonceurs_LoginInfos->setObjectName(QStringLiteral("PubCampagnesAnnonceurs_LoginInfos"));
    PubCampagnesAnnonceurs_LoginInfos->setTextFormat(Qt::PlainText);
    PubCampagnesAnnonceurs_LoginInfos->setVisible(false);
    auto *libellePasse = new QLabel(QStringLiteral("Mot de passe :"), m_groupeAnnonceur);
    PubCampagnesAnnonceurs_Passe = new QLineEdit(m_groupeAnnonceur);
    PubCampagnesAnnonceurs_Passe->setObjectName(QStringLiteral("PubCampagnesAnnonceurs_Passe"));
    PubCampagnesAnnonceurs_Passe->setMaxLength(TEditeurCampagnes::kLongueurMaxIdentifiant);
    PubCampagnesAnnonceurs_Passe->setEchoMode(QLineEdit::Password);
    PubCampagnesAnnonceurs_Passe->setStyleSheet(QStringLiteral("lineedit-password-character: 183"));
    libellePasse->setBuddy(PubCampagnesAnnonceurs_Passe);
    PubCampagnesAnnonceurs_Suspendre = new QCheckBox(QStringLiteral("Suspendre l'accès"), m_groupeAnnonceur);
    PubCampagnesAnnonceurs_Suspendre->setObjectName(QStringLiteral("PubCampagnesAnnonceurs_Suspendre"));
    auto *libelleCommentaireA = new QLabel(QStringLiteral("Commentaire :"), m_groupeAnnonceur);
    PubCampagnesAnnonceurs_Commentaire = new QPlainTextEdit(m_groupeAnnonceur);
    PubCampagnesAnnonceurs_Commentaire->setObjectName(QStringLiteral("PubCampagnesAnnonceurs_Commentaire"));
    PubCampagnesAnnonceurs_Commentaire->setAccessibleName(QStringLiteral("Commentaire de l'annonceur"));
    libelleCommentaireA->setBuddy(PubCampagnesAnnonceurs_Commentaire);
    auto *grilleA = new QGridLayout(m_groupeAnnonceur);
    grilleA->addWidget(m_libelleAnnonceurs, 0, 0);
    grilleA->addWidget(ListeAnnonceurs, 0, 1);
    auto *boutonsA = new QHBoxLayout;
    boutonsA->addWidget(PubCampagnesAnnonceurs_Ajouter);
    boutonsA->addWidget(PubCampagnesAnnonceurs_Renommer);
    boutonsA->addWidget(PubCampagnesAnnonceurs_Supprimer);
    grilleA->addLayout(boutonsA, 0, 2);
    grilleA->addWidget(libelleLogin, 1, 0);
    grilleA->addWidget(PubCampagnesAnnonceurs_Login, 1, 1);
    grilleA->addWidget(PubCampagnesAnnonceurs_LoginInfos, 1, 2);
    grilleA->addWidget(libellePasse, 2, 0);
    grilleA->addWidget(PubCampagnesAnnonceurs_Passe, 2, 1);
    grilleA->addWidget(PubCampagnesAnnonceurs_Suspendre, 3, 1);
    grilleA->addWidget(libelleCommentaireA, 4, 0);
    grilleA->addWidget(PubCampagnesAnnonceurs_Commentaire, 5, 0, 1, 3);

    auto *haut = new QHBoxLayout;
    haut->addWidget(libelleCampagnes);
    haut->addWidget(ListeCampagnes, 1);
    haut->addWidget(PubCampagnes_Ajouter);
    haut->addWidget(PubCampagnes_Renommer);
    haut->addWidget(PubCampagnes_Supprimer);
    auto *disposition = new QVBoxLayout(this);
    disposition->addLayout(haut);
    disposition->addWidget(m_groupe, 3);
    disposition->addWidget(m_groupeAnnonceur, 2);

    // --- Handlers -------------------------------------------------------------------
    const auto question = [this](const QString &texte) {
        QMessageBox boite(QMessageBox::Question, QStringLiteral("Ondivelkaster"), texte,
                          QMessageBox::Yes | QMessageBox::No, this);
        boite.setTextFormat(Qt::PlainText);
        boite.setDefaultButton(QMessageBox::No);
        return boite.exec() == QMessageBox::Yes;
    };
    if (!m_editeur.Confirmer)
        m_editeur.Confirmer = question;
    connect(&m_editeur, &TEditeurCampagnes::Actualiser, this, &TPagePubCampagnes::afficher);
    // The hours list goes back to its top for each campaign chosen.
    connect(ListeCampagnes, &QComboBox::editTextChanged, this, [this](const QString &texte) {
        if (m_affichage)
            return;
        m_editeur.ListeCampagnesChange(texte);
        PubCampagnesDiffusions_Heures->scrollToTop();
    });
    connect(ListeCampagnes, &QComboBox::activated, this, [this](int index) {
        m_editeur.ListeCampagnesChange(ListeCampagnes->itemText(index));
        PubCampagnesDiffusions_Heures->scrollToTop();
    });
    connect(ListeAnnonceurs, &QComboBox::editTextChanged, this, [this](const QString &texte) {
        if (!m_affichage)
            m_editeur.ListeAnnonceursChange(texte);
    });
    connect(ListeAnnonceurs, &QComboBox::activated, this,
            [this](int index) { m_editeur.ListeAnnonceursChange(ListeAnnonceurs->itemText(index)); });
    connect(PubCampagnes_Ajouter, &QPushButton::clicked, this, [this] { m_editeur.PubCampagnes_AjouterClick(); });
    connect(PubCampagnes_Renommer, &QPushButton::clicked, this, [this] { m_editeur.PubCampagnes_RenommerClick(); });
    connect(PubCampagnes_Supprimer, &QPushButton::clicked, this, [this] { m_editeur.PubCampagnes_SupprimerClick(); });
    connect(PubCampagnesAnnonceurs_Ajouter, &QPushButton::clicked, this,
            [this] { m_editeur.PubCampagnesAnnonceurs_AjouterClick(); });
    connect(PubCampagnesAnnonceurs_Renommer, &QPushButton::clicked, this,
            [this] { m_editeur.PubCampagnesAnnonceurs_RenommerClick(); });
    connect(PubCampagnesAnnonceurs_Supprimer, &QPushButton::clicked, this,
            [this] { m_editeur.PubCampagnesAnnonceurs_SupprimerClick(); });

    const auto sources = [this] { PubCampagnes_SourcesChange(); };
    connect(PubCampagnes_Sources, &QLineEdit::textEdited, this, sources);
    connect(PubCampagnesDiffusions_Jours, &QListWidget::itemSelectionChanged, this, sources);
    connect(PubCampagnesDiffusions_Heures, &QListWidget::itemSelectionChanged, this, sources);
    connect(PubCampagnesDiffusions_Quantite, &QSpinBox::valueChanged, this, sources);
    connect(PubCampagnes_Degre, &QSpinBox::valueChanged, this, sources);
    connect(PubCampagnesPeriode_Suspendre, &QCheckBox::toggled, this, sources);
    connect(PubCampagnesDiffusions_Commentaire, &QPlainTextEdit::textChanged, this, sources);
    connect(PubCampagnesPeriode_DebutJour, &QDateEdit::dateChanged, this,
            [this] { PubCampagnesPeriode_DebutJourChange(true); });
    connect(PubCampagnesPeriode_DebutHeure, &QTimeEdit::timeChanged, this,
            [this] { PubCampagnesPeriode_DebutJourChange(true); });
    connect(PubCampagnesPeriode_FinJour, &QDateEdit::dateChanged, this,
            [this] { PubCampagnesPeriode_DebutJourChange(false); });
    connect(PubCampagnesPeriode_FinHeure, &QTimeEdit::timeChanged, this,
            [this] { PubCampagnesPeriode_DebutJourChange(false); });
    const auto annonceur = [this] { PubCampagnesAnnonceurs_CommentaireChange(); };
    connect(PubCampagnesAnnonceurs_Passe, &QLineEdit::textEdited, this, annonceur);
    connect(PubCampagnesAnnonceurs_Login, &QLineEdit::textEdited, this,
            [this] { PubCampagnesAnnonceurs_LoginChange(true); });
    connect(PubCampagnesAnnonceurs_Suspendre, &QCheckBox::toggled, this, annonceur);
    connect(PubCampagnesAnnonceurs_Commentaire, &QPlainTextEdit::textChanged, this, annonceur);

    afficher();
}

TPagePubCampagnes::~TPagePubCampagnes()
{
    // The editor outlives the page: its question must not reach it.
    m_editeur.Confirmer = nullptr;
}

void TPagePubCampagnes::MontrerCampagne(qint64 idCampagne)
{
    const auto &campagnes = m_editeur.Listes().Campagnes.elements;
    for (int i = 0; i < campagnes.size(); ++i) {
        if (campagnes.at(i).Id == idCampagne) {
            m_editeur.ListeCampagnesChange(campagnes.at(i).Nom);
            return;
        }
    }
}

void TPagePubCampagnes::afficher()
{
    // The change handlers stay quiet while the editor is filled.
    const QScopedValueRollback<bool> garde(m_affichage, true);
    std::vector<std::unique_ptr<QSignalBlocker>> bloqueurs;
    for (QObject *objet : std::initializer_list<QObject *>{
             ListeCampagnes, ListeAnnonceurs, PubCampagnes_Sources, PubCampagnesDiffusions_Jours,
             PubCampagnesDiffusions_Heures, PubCampagnesDiffusions_Quantite, PubCampagnes_Degre,
             PubCampagnesPeriode_DebutJour, PubCampagnesPeriode_DebutHeure, PubCampagnesPeriode_FinJour,
             PubCampagnesPeriode_FinHeure, PubCampagnesPeriode_Suspendre, PubCampagnesDiffusions_Commentaire,
             PubCampagnesAnnonceurs_Login, PubCampagnesAnnonceurs_Passe, PubCampagnesAnnonceurs_Suspendre,
             PubCampagnesAnnonceurs_Commentaire})
        bloqueurs.push_back(std::make_unique<QSignalBlocker>(objet));
    TEditeurCampagnes &e = m_editeur;
    remplir(ListeCampagnes, e.NomsCampagnes());
    if (ListeCampagnes->currentText() != e.TexteCampagne) {
        const int index = ListeCampagnes->findText(e.TexteCampagne, Qt::MatchExactly);
        if (index >= 0)
            ListeCampagnes->setCurrentIndex(index);
        ListeCampagnes->setEditText(e.TexteCampagne);
    }
    remplir(ListeAnnonceurs, e.NomsAnnonceurs());
    if (ListeAnnonceurs->currentText() != e.TexteAnnonceur) {
        const int index = ListeAnnonceurs->findText(e.TexteAnnonceur, Qt::MatchExactly);
        if (index >= 0)
            ListeAnnonceurs->setCurrentIndex(index);
        ListeAnnonceurs->setEditText(e.TexteAnnonceur);
    }
    PubCampagnes_Ajouter->setEnabled(e.AjouterCampagneActif);
    PubCampagnes_Renommer->setEnabled(e.RenommerCampagneActif);
    PubCampagnes_Supprimer->setEnabled(e.SupprimerCampagneActif);
    PubCampagnesAnnonceurs_Ajouter->setEnabled(e.AjouterAnnonceurActif);
    PubCampagnesAnnonceurs_Renommer->setEnabled(e.RenommerAnnonceurActif);
    PubCampagnesAnnonceurs_Supprimer->setEnabled(e.SupprimerAnnonceurActif);

    const TValeursCampagne &c = e.Campagne;
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_libelleSources, PubCampagnes_Sources, PubCampagnes_Sources2, PubCampagnes_SourcesTest,
             PubCampagnesDiffusions_Jours, PubCampagnesDiffusions_Heures, PubCampagnes_Degre,
             PubCampagnesPeriode_DebutJour, PubCampagnesPeriode_DebutHeure, PubCampagnesPeriode_FinJour,
             PubCampagnesPeriode_FinHeure, PubCampagnesPeriode_Suspendre, PubCampagnesDiffusions_Commentaire})
        w->setEnabled(e.EditeurCampagneActif);
    m_libelleQuantite->setEnabled(e.QuantiteActive);
    PubCampagnesDiffusions_Quantite->setEnabled(e.QuantiteActive);
    m_libelleAnnonceurs->setEnabled(e.ListeAnnonceursActive);
    ListeAnnonceurs->setEnabled(e.ListeAnnonceursActive);
    if (PubCampagnes_Sources->text() != c.Repertoire)
        PubCampagnes_Sources->setText(c.Repertoire);
    // A folder that is not there now is kept, and shown in red.
    QPalette palette = PubCampagnes_Sources->palette();
    palette.setColor(QPalette::Text,
                     c.RepertoireManquant && e.EditeurCampagneActif ? QColor(Qt::red)
                                                                    : this->palette().color(QPalette::Text));
    PubCampagnes_Sources->setPalette(palette);
    selectionner(PubCampagnesDiffusions_Jours, c.Jours);
    selectionner(PubCampagnesDiffusions_Heures, c.Heures);
    PubCampagnesDiffusions_Quantite->setValue(c.Quantite);
    PubCampagnes_Degre->setValue(c.Degre);
    PubCampagnesPeriode_DebutJour->setDate(dateHeure(c.Debut).date());
    PubCampagnesPeriode_DebutHeure->setTime(dateHeure(c.Debut).time());
    PubCampagnesPeriode_FinJour->setDate(dateHeure(c.Fin).date());
    PubCampagnesPeriode_FinHeure->setTime(dateHeure(c.Fin).time());
    PubCampagnesPeriode_Suspendre->setChecked(c.Suspendre);
    if (PubCampagnesDiffusions_Commentaire->toPlainText() != c.Commentaire)
        PubCampagnesDiffusions_Commentaire->setPlainText(c.Commentaire);

    const TValeursAnnonceur &a = e.Annonceur;
    for (QWidget *w :
         std::initializer_list<QWidget *>{PubCampagnesAnnonceurs_Login, PubCampagnesAnnonceurs_Passe,
                                          PubCampagnesAnnonceurs_Suspendre, PubCampagnesAnnonceurs_Commentaire})
        w->setEnabled(e.EditeurAnnonceurActif);
    if (PubCampagnesAnnonceurs_Login->text() != a.Login)
        PubCampagnesAnnonceurs_Login->setText(a.Login);
    if (PubCampagnesAnnonceurs_Passe->text() != a.Passe)
        PubCampagnesAnnonceurs_Passe->setText(a.Passe);
    PubCampagnesAnnonceurs_Suspendre->setChecked(a.Suspendre);
    if (PubCampagnesAnnonceurs_Commentaire->toPlainText() != a.Commentaire)
        PubCampagnesAnnonceurs_Commentaire->setPlainText(a.Commentaire);
    PubCampagnesAnnonceurs_LoginChange(false);
}

void TPagePubCampagnes::PubCampagnes_SourcesChoisi()
{
    // A cancelled browse leaves the text as it was: nothing was chosen.
    if (PubCampagnes_Sources->text() != m_editeur.Campagne.Repertoire)
        m_editeur.ChoisirRepertoire(PubCampagnes_Sources->text());
}

void TPagePubCampagnes::PubCampagnes_SourcesChange()
{
    if (m_affichage)
        return;
    TValeursCampagne v = m_editeur.Campagne;
    v.Repertoire = PubCampagnes_Sources->text();
    v.Jours = masque(PubCampagnesDiffusions_Jours);
    v.Heures = masque(PubCampagnesDiffusions_Heures);
    v.Quantite = PubCampagnesDiffusions_Quantite->value();
    v.Degre = PubCampagnes_Degre->value();
    v.Suspendre = PubCampagnesPeriode_Suspendre->isChecked();
    v.Commentaire = PubCampagnesDiffusions_Commentaire->toPlainText();
    m_editeur.ModifierCampagne(v);
    // The folder's mark may change.
    afficher();
}

void TPagePubCampagnes::PubCampagnesPeriode_DebutJourChange(bool debut)
{
    if (m_affichage)
        return;
    const QDate jour = (debut ? PubCampagnesPeriode_DebutJour : PubCampagnesPeriode_FinJour)->date();
    const QTime heure = (debut ? PubCampagnesPeriode_DebutHeure : PubCampagnesPeriode_FinHeure)->time();
    m_editeur.PubCampagnesPeriode_DebutJourChange(debut, UnixLocale(QDateTime(jour, heure)));
}

void TPagePubCampagnes::PubCampagnesAnnonceurs_CommentaireChange()
{
    if (m_affichage)
        return;
    TValeursAnnonceur v;
    v.Login = PubCampagnesAnnonceurs_Login->text();
    v.Passe = PubCampagnesAnnonceurs_Passe->text();
    v.Suspendre = PubCampagnesAnnonceurs_Suspendre->isChecked();
    v.Commentaire = PubCampagnesAnnonceurs_Commentaire->toPlainText();
    m_editeur.PubCampagnesAnnonceurs_CommentaireChange(v);
}

void TPagePubCampagnes::PubCampagnesAnnonceurs_LoginChange(bool parUtilisateur)
{
    const bool pris = LoginDejaUtilise(m_editeur.Listes().Annonceurs.elements, m_editeur.IndexAnnonceur,
                                       PubCampagnesAnnonceurs_Login->text());
    PubCampagnesAnnonceurs_LoginInfos->setVisible(pris && PubCampagnesAnnonceurs_Login->isEnabled());
    if (parUtilisateur)
        PubCampagnesAnnonceurs_CommentaireChange();
}

} // namespace ondi
