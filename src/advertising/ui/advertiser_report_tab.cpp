#include "advertising/ui/advertiser_report_tab.h"

#include "foundation/ui/caption_table.h"

#include "foundation/composed_texts.h"
#include "foundation/dates.h"
#include "foundation/report_pdf.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/page_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace ondi {
namespace {

// The numbers of the tab's texts.
constexpr int kLegendeOnglet = 946;
// The advertiser group's caption of the campaign editor, followed by " :".
constexpr int kLegendeAnnonceur = 581;
constexpr int kLegendeGroupe1 = 933; // shared with the global reports
constexpr int kLegendeGroupe2 = 935;
constexpr int kLegendeHistorique = 597;
constexpr int kLegendeProgrammation = 596;
constexpr int kLegendeDu = 937;
constexpr int kLegendeAu = 938;
constexpr int kLegendeA = 9;
constexpr int kLegendeGlobal = 947;
constexpr int kLegendeDetail = 948;
constexpr int kLegendeSaut = 949;
constexpr int kLegendeCommentaire = 569; // the campaigns page's
constexpr int kLegendeGenerer = 944;

constexpr int kLignesAnnonceurs = 20;

} // namespace

TOngletRapportAnnonceur::TOngletRapportAnnonceur(TRapportAnnonceur &rapport, QWidget *parent)
    : QWidget(parent)
    , AvertirIncomplet(AvertirStationIncomplete)
    , ChoisirPdf(ChoisirFichierPdf)
    , AfficherFin(AfficherFinRapportPdf)
    , m_rapport(rapport)
    , m_reglages(rapport.Reglages)
{
    setObjectName(QStringLiteral("PageRapportPubliciteAnnonceur"));
    m_legendes.Legende(this, kLegendeOnglet);
    construire();
    RegistreTraduction().Inscrire(this, [this] { m_legendes.Appliquer(); });
    connect(&m_rapport.RechercheAnnonceurs, &TRechercheNoms::Resultat, this, [this](const QStringList &noms) {
        RemplacerElements(m_annonceurs, noms);
        // Only the buttons: asking again here would post the same text
        // for ever.
        actualiserBoutons();
    });
    connect(&m_rapport, &TRapportAnnonceur::RapportTermine, this, &TOngletRapportAnnonceur::terminer);
    Publicite_RapportAnnonceur_AnnonceursChange();
}

void TOngletRapportAnnonceur::construire()
{
    m_chargement = true;
    const TChoixRapportAnnonceur &c = m_reglages.Choix;
    m_annonceurs = new QComboBox;
    m_annonceurs->setObjectName(QStringLiteral("Publicite_RapportAnnonceur_Annonceurs"));
    m_annonceurs->setEditable(true);
    m_annonceurs->setInsertPolicy(QComboBox::NoInsert);
    m_annonceurs->setMaxVisibleItems(kLignesAnnonceurs);
    m_annonceurs->setCompleter(nullptr);
    m_annonceurs->setEditText(m_reglages.Annonceur);
    TLegendes &t = m_legendes;
    const auto etiquette = [&t](int numero, QWidget *buddy, const QString &suffixe = {}) {
        QLabel *label = Etiquette(QString(), buddy);
        t.Legende(label, numero, suffixe);
        return label;
    };
    auto *label = etiquette(kLegendeAnnonceur, m_annonceurs, QStringLiteral(" :"));
    label->setObjectName(QStringLiteral("Publicite_RapportAnnonceur_Label"));
    auto *ligneAnnonceur = new QHBoxLayout;
    ligneAnnonceur->addWidget(label);
    ligneAnnonceur->addWidget(m_annonceurs, 1);

    m_option1 = new QRadioButton;
    m_option1->setObjectName(QStringLiteral("Publicite_RapportAnnonceur_Option1_Radio"));
    t.Nom(m_option1, kLegendeGroupe1);
    m_option2 = new QRadioButton;
    m_option2->setObjectName(QStringLiteral("Publicite_RapportAnnonceur_Option2_Radio"));
    t.Nom(m_option2, kLegendeGroupe2);
    (c.ParPeriode ? m_option2 : m_option1)->setChecked(true);

    m_groupe1 = new QGroupBox;
    t.Legende(m_groupe1, kLegendeGroupe1);
    m_groupe1->setObjectName(QStringLiteral("Publicites_RapportAnnonceur_Options_Groupe1"));
    m_historique = new QCheckBox;
    t.Legende(m_historique, kLegendeHistorique);
    m_historique->setObjectName(QStringLiteral("Publicite_RapportAnnonceur_Historique"));
    m_historique->setChecked(c.Historique);
    m_programmation = new QCheckBox;
    t.Legende(m_programmation, kLegendeProgrammation);
    m_programmation->setObjectName(QStringLiteral("Publicite_RapportAnnonceur_Programmation"));
    m_programmation->setChecked(c.Programmation);
    auto *dispositionGroupe1 = new QHBoxLayout(m_groupe1);
    dispositionGroupe1->addWidget(m_historique);
    dispositionGroupe1->addWidget(m_programmation);
    dispositionGroupe1->addStretch(1);

    m_groupe2 = new QGroupBox;
    t.Legende(m_groupe2, kLegendeGroupe2);
    m_groupe2->setObjectName(QStringLiteral("Publicites_RapportAnnonceur_Options_Groupe2"));
    m_periode.Date1 = new QDateEdit;
    m_periode.Date1->setObjectName(QStringLiteral("Publicite_RapportAnnonceur_Option2_Date1"));
    m_periode.Heure1 = new QTimeEdit;
    m_periode.Heure1->setObjectName(QStringLiteral("Publicite_RapportAnnonceur_Option2_Heure1"));
    m_periode.Date2 = new QDateEdit;
    m_periode.Date2->setObjectName(QStringLiteral("Publicite_RapportAnnonceur_Option2_Date2"));
    m_periode.Heure2 = new QTimeEdit;
    m_periode.Heure2->setObjectName(QStringLiteral("Publicite_RapportAnnonceur_Option2_Heure2"));
    PreparerPeriode(m_periode);
    AfficherMoment(m_periode.Date1, m_periode.Heure1, m_reglages.Debut);
    AfficherMoment(m_periode.Date2, m_periode.Heure2, m_reglages.Fin);
    auto *dispositionGroupe2 = new QHBoxLayout(m_groupe2);
    dispositionGroupe2->addWidget(etiquette(kLegendeDu, m_periode.Date1));
    dispositionGroupe2->addWidget(m_periode.Date1);
    dispositionGroupe2->addWidget(etiquette(kLegendeA, m_periode.Heure1));
    dispositionGroupe2->addWidget(m_periode.Heure1);
    dispositionGroupe2->addWidget(etiquette(kLegendeAu, m_periode.Date2));
    dispositionGroupe2->addWidget(m_periode.Date2);
    dispositionGroupe2->addWidget(etiquette(kLegendeA, m_periode.Heure2));
    dispositionGroupe2->addWidget(m_periode.Heure2);
    dispositionGroupe2->addStretch(1);

    auto *options1 = new QHBoxLayout;
    options1->addWidget(m_option1);
    options1->addWidget(m_groupe1, 1);
    auto *options2 = new QHBoxLayout;
    options2->addWidget(m_option2);
    options2->addWidget(m_groupe2, 1);

    m_global = new QCheckBox;
    t.Legende(m_global, kLegendeGlobal);
    m_global->setObjectName(QStringLiteral("Publicite_RapportAnnonceur_Global"));
    m_global->setChecked(c.Global);
    m_detail = new QCheckBox;
    t.Legende(m_detail, kLegendeDetail);
    m_detail->setObjectName(QStringLiteral("Publicite_RapportAnnonceur_Detail"));
    m_detail->setChecked(c.Detail);
    m_saut = new QCheckBox;
    t.Legende(m_saut, kLegendeSaut);
    m_saut->setObjectName(QStringLiteral("Publicite_RapportAnnonceur_Saut"));
    m_saut->setChecked(m_reglages.Saut);

    m_commentaire = new QPlainTextEdit(m_reglages.Commentaire);
    m_commentaire->setObjectName(QStringLiteral("Publicite_RapportAnnonceur_Commentaire"));
    m_commentaire->setTabChangesFocus(true);
    m_generer = Bouton(QStringLiteral("Publicite_RapportAnnonceur_Generer"), QString());
    t.Legende(m_generer, kLegendeGenerer);

    auto *disposition = new QVBoxLayout(this);
    disposition->addLayout(ligneAnnonceur);
    disposition->addWidget(m_global);
    disposition->addWidget(m_detail);
    disposition->addLayout(options1);
    disposition->addLayout(options2);
    disposition->addWidget(m_saut);
    disposition->addWidget(etiquette(kLegendeCommentaire, m_commentaire));
    disposition->addWidget(m_commentaire, 1);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(m_generer);
    disposition->addLayout(boutons);

    const auto changement = [this] {
        ecrireReglages();
        Publicite_RapportAnnonceur_AnnonceursChange();
    };
    connect(m_annonceurs, &QComboBox::editTextChanged, this, changement);
    connect(m_annonceurs, &QComboBox::currentIndexChanged, this, changement);
    for (QCheckBox *b : {m_global, m_detail})
        connect(b, &QCheckBox::toggled, this, changement);
    // A box of the sections group selects the sections option.
    for (QCheckBox *b : {m_historique, m_programmation})
        connect(b, &QCheckBox::toggled, this, [this, changement] {
            if (!m_chargement)
                m_option1->setChecked(true);
            changement();
        });
    connect(m_option1, &QRadioButton::toggled, this, changement);
    connect(m_saut, &QCheckBox::toggled, this, [this] { ecrireReglages(); });
    connect(m_periode.Date1, &QDateEdit::dateChanged, this,
            [this] { Publicite_RapportAnnonceur_Option2_Date1Change(true); });
    connect(m_periode.Heure1, &QTimeEdit::timeChanged, this,
            [this] { Publicite_RapportAnnonceur_Option2_Date1Change(true); });
    connect(m_periode.Date2, &QDateEdit::dateChanged, this,
            [this] { Publicite_RapportAnnonceur_Option2_Date1Change(false); });
    connect(m_periode.Heure2, &QTimeEdit::timeChanged, this,
            [this] { Publicite_RapportAnnonceur_Option2_Date1Change(false); });
    connect(m_commentaire, &QPlainTextEdit::textChanged, this, [this] {
        // The memo holds at most 255 characters.
        const QString texte = m_commentaire->toPlainText();
        if (texte.size() > kLongueurCommentaireRapport) {
            const QSignalBlocker blocage(m_commentaire);
            m_commentaire->setPlainText(texte.left(kLongueurCommentaireRapport));
            m_commentaire->moveCursor(QTextCursor::End);
        }
        ecrireReglages();
    });
    connect(m_generer, &QPushButton::clicked, this, &TOngletRapportAnnonceur::Publicite_RapportAnnonceur_GenererClick);
    m_chargement = false;
}

TChoixRapportAnnonceur TOngletRapportAnnonceur::choix() const
{
    TChoixRapportAnnonceur c;
    c.Global = m_global->isChecked();
    c.Detail = m_detail->isChecked();
    c.ParPeriode = m_option2->isChecked();
    c.Historique = m_historique->isChecked();
    c.Programmation = m_programmation->isChecked();
    return c;
}

void TOngletRapportAnnonceur::ecrireReglages()
{
    if (m_chargement)
        return;
    m_reglages.Annonceur = m_annonceurs->currentText();
    m_reglages.Choix = choix();
    m_reglages.Debut = MomentControles(m_periode.Date1, m_periode.Heure1);
    m_reglages.Fin = MomentControles(m_periode.Date2, m_periode.Heure2);
    m_reglages.Saut = m_saut->isChecked();
    m_reglages.Commentaire = m_commentaire->toPlainText();
}

void TOngletRapportAnnonceur::actualiserBoutons()
{
    const TChoixRapportAnnonceur c = choix();
    m_saut->setEnabled(c.Global && c.Detail);
    // The groups carry their controls' enabled state.
    m_groupe1->setEnabled(c.Detail);
    m_groupe2->setEnabled(c.Detail);
    m_generer->setEnabled(GenerationAnnonceurPossible(c, TexteEstElement(m_annonceurs), m_rapport.Occupe()));
}

void TOngletRapportAnnonceur::Publicite_RapportAnnonceur_AnnonceursChange()
{
    if (!TexteEstElement(m_annonceurs))
        m_rapport.RechercheAnnonceurs.Rechercher(m_annonceurs->currentText(), m_annonceurs->maxVisibleItems());
    actualiserBoutons();
}

void TOngletRapportAnnonceur::ActualiserAnnonceurs()
{
    // Emptied so that the search's names replace what the list held.
    RemplacerElements(m_annonceurs, {});
    m_rapport.RechercheAnnonceurs.Oublier();
    Publicite_RapportAnnonceur_AnnonceursChange();
}

void TOngletRapportAnnonceur::Publicite_RapportAnnonceur_Option2_Date1Change(bool debut)
{
    if (m_chargement)
        return;
    m_chargement = true;
    SuivrePeriode(m_periode, debut);
    m_chargement = false;
    m_option2->setChecked(true);
    ecrireReglages();
}

void TOngletRapportAnnonceur::Publicite_RapportAnnonceur_GenererClick()
{
    if (!TexteEstElement(m_annonceurs))
        return;
    const QString annonceur = m_annonceurs->currentText().trimmed();
    const TStationRapport station = Station ? Station() : TStationRapport{};
    if (StationIncomplete(station) && AvertirIncomplet && !AvertirIncomplet(this, TextesComposes().OngletParametres)) {
        if (AfficherOptions)
            AfficherOptions();
        return;
    }
    const TChoixRapportAnnonceur c = choix();
    const int options = (c.Global ? 1 : 0) + (c.Detail ? 2 : 0);
    if (options == 0 || !ChoisirPdf)
        return;
    const QString chemin = ChoisirPdf(this, PropositionPdf(m_dossierPdf, annonceur));
    if (chemin.isEmpty())
        return;
    m_dossierPdf = QFileInfo(chemin).absolutePath();
    m_generer->setEnabled(false);

    TParametresRapport p;
    p.Chemin = chemin;
    p.Nom = annonceur;
    p.Banniere = LireBanniere(station.Banniere);
    p.Saut = m_saut->isChecked();
    p.Commentaire = m_commentaire->toPlainText();
    p.Telephone = station.Telephone;
    p.Mail = station.Mail;
    p.Responsable = station.Responsable;
    p.URL = station.URL;
    p.NomRadio = station.NomRadio;
    p.Options = options;
    if (c.ParPeriode) {
        p.Debut = MomentControles(m_periode.Date1, m_periode.Heure1);
        p.Fin = MomentControles(m_periode.Date2, m_periode.Heure2);
    }
    p.Maintenant = Maintenant ? Maintenant() : MaintenantUnixLocale();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    if (!m_rapport.Generer(p, DetailsRapportAnnonceur(c),
                           LegendeProgrammation ? LegendeProgrammation() : Texte(kLegendeProgrammation))) {
        QApplication::restoreOverrideCursor();
        Publicite_RapportAnnonceur_AnnonceursChange();
    }
}

void TOngletRapportAnnonceur::terminer(bool resultat, const QString &chemin)
{
    QApplication::restoreOverrideCursor();
    Publicite_RapportAnnonceur_AnnonceursChange();
    if (AfficherFin)
        AfficherFin(this, resultat, chemin);
}

} // namespace ondi
