/*
 * Builds the report tab for one advertiser on top of the shared report tab class and ties its
 * controls to the settings held by the report core. The constructor creates the controls with the
 * stored values, lays them out and only then connects them, after which changes are written back
 * through ecrireReglages(). choix() gathers the check boxes and the period option into one
 * structure that serves the settings, the enabled states and the launch alike. The base class
 * reaches this code through three overrides: saving the settings, refreshing the enabled states
 * and starting the report.
 */
#include "advertising/ui/advertiser_report_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/texts.h"
#include "foundation/ui/page_widgets.h"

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

TOngletRapport::TForme Forme()
{
    TOngletRapport::TForme f;
    f.Prefixe = QStringLiteral("Publicite_RapportAnnonceur_");
    f.Liste = QStringLiteral("Annonceurs");
    f.Lignes = 20;
    f.Du = 937;
    f.Au = 938;
    f.Global = 947;
    f.Detail = 948;
    f.Saut = 949;
    f.Commentaire = 569; // the campaigns page's
    f.Generer = 944;
    return f;
}

// The values are passed by position, so their order must follow the one TValeurs expects.
TOngletRapport::TValeurs Valeurs(const TReglagesRapportAnnonceur &r)
{
    const TChoixRapportAnnonceur &c = r.Choix;
    return {r.Annonceur, c.ParPeriode, r.Debut, r.Fin, c.Global, c.Detail, r.Saut, r.Commentaire};
}

} // namespace

// The base is constructed before m_rapport and m_reglages are bound, hence the use of the
// parameter in its arguments. m_reglages refers to the core's own settings, so a write through it
// needs no further copy back.
TOngletRapportAnnonceur::TOngletRapportAnnonceur(TRapportAnnonceur &rapport, QWidget *parent)
    : TOngletRapport(rapport.RechercheAnnonceurs, Forme(), Valeurs(rapport.Reglages), parent)
    , m_rapport(rapport)
    , m_reglages(rapport.Reglages)
{
    setObjectName(QStringLiteral("PageRapportPubliciteAnnonceur"));
    TLegendes &t = m_legendes;
    t.Legende(this, kLegendeOnglet);
    const TChoixRapportAnnonceur &c = m_reglages.Choix;
    auto *label = t.Legende(Etiquette(QString(), m_noms), kLegendeAnnonceur, QStringLiteral(" :"));
    label->setObjectName(QStringLiteral("Publicite_RapportAnnonceur_Label"));
    auto *ligneAnnonceur = new QHBoxLayout;
    ligneAnnonceur->addWidget(label);
    ligneAnnonceur->addWidget(m_noms, 1);

    t.Nom(m_option1, kLegendeGroupe1);
    t.Nom(m_option2, kLegendeGroupe2);

    m_groupe1 = t.Legende(new QGroupBox, kLegendeGroupe1);
    m_groupe1->setObjectName(QStringLiteral("Publicites_RapportAnnonceur_Options_Groupe1"));
    m_historique = t.Legende(new QCheckBox, kLegendeHistorique);
    m_historique->setObjectName(QStringLiteral("Publicite_RapportAnnonceur_Historique"));
    // Restored before the toggled connections below exist; otherwise showing a stored choice would
    // already select the sections option and rewrite the settings.
    m_historique->setChecked(c.Historique);
    m_programmation = t.Legende(new QCheckBox, kLegendeProgrammation);
    m_programmation->setObjectName(QStringLiteral("Publicite_RapportAnnonceur_Programmation"));
    m_programmation->setChecked(c.Programmation);
    auto *dispositionGroupe1 = new QHBoxLayout(m_groupe1);
    dispositionGroupe1->addWidget(m_historique);
    dispositionGroupe1->addWidget(m_programmation);
    dispositionGroupe1->addStretch(1);

    m_groupe2 = t.Legende(new QGroupBox, kLegendeGroupe2);
    m_groupe2->setObjectName(QStringLiteral("Publicites_RapportAnnonceur_Options_Groupe2"));
    placerPeriode(new QHBoxLayout(m_groupe2));

    // Each option button stands beside its group, not inside it, so disabling the group leaves the
    // button itself untouched.
    auto *options1 = new QHBoxLayout;
    options1->addWidget(m_option1);
    options1->addWidget(m_groupe1, 1);
    auto *options2 = new QHBoxLayout;
    options2->addWidget(m_option2);
    options2->addWidget(m_groupe2, 1);

    auto *disposition = new QVBoxLayout(this);
    disposition->addLayout(ligneAnnonceur);
    disposition->addWidget(m_global);
    disposition->addWidget(m_detail);
    disposition->addLayout(options1);
    disposition->addLayout(options2);
    disposition->addWidget(m_saut);
    placerCommentaire(disposition);

    const auto changement = [this] {
        ecrireReglages();
        nomChange();
    };
    // A box of the sections group selects the sections option.
    for (QCheckBox *b : {m_historique, m_programmation})
        connect(b, &QCheckBox::toggled, this, [this, changement] {
            // toggled comes on unticking too, so either change selects the option. If that flips
            // m_option1, its own connection runs changement first and the call below repeats it
            // with the same state.
            if (!m_chargement)
                m_option1->setChecked(true);
            changement();
        });
    connect(m_option1, &QRadioButton::toggled, this, changement);
    inscrire();
    connect(&m_rapport, &TRapportAnnonceur::RapportTermine, this, &TOngletRapportAnnonceur::terminer);
    // By now the controls that choix() and the overrides dereference all exist; earlier in the
    // constructor they would meet null members.
    nomChange();
}

// Reads the controls, not m_reglages, so the result matches the screen even while ecrireReglages()
// is holding back.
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
    // A change signalled while the controls are being filled must not store their half-loaded
    // state over the settings.
    if (m_chargement)
        return;
    m_reglages.Annonceur = m_noms->currentText();
    m_reglages.Choix = choix();
    m_reglages.Debut = MomentControles(m_periode.Date1, m_periode.Heure1);
    m_reglages.Fin = MomentControles(m_periode.Date2, m_periode.Heure2);
    m_reglages.Saut = m_saut->isChecked();
    m_reglages.Commentaire = m_commentaire->toPlainText();
}

void TOngletRapportAnnonceur::actualiserBoutons()
{
    const TChoixRapportAnnonceur c = choix();
    // With Global ticked and Detail unticked, this box and both groups are disabled, yet their
    // ticks stay and choix() still reports them.
    m_saut->setEnabled(c.Global && c.Detail);
    // The groups carry their controls' enabled state.
    m_groupe1->setEnabled(c.Detail);
    m_groupe2->setEnabled(c.Detail);
    m_generer->setEnabled(GenerationAnnonceurPossible(c, TexteEstElement(m_noms), m_rapport.Occupe()));
}

void TOngletRapportAnnonceur::ActualiserAnnonceurs()
{
    // Emptied so that the search's names replace what the list held.
    RemplacerElements(m_noms, {});
    // This is the same search object the constructor handed to the base class, so the tab's own
    // name search is what gets reset.
    m_rapport.RechercheAnnonceurs.Oublier();
    nomChange();
}

bool TOngletRapportAnnonceur::lancer(const TParametresRapport &p)
{
    // The caption callback is optional and calling an empty std::function throws, so the tab's own
    // text stands in when none is set.
    return m_rapport.Generer(p, DetailsRapportAnnonceur(choix()),
                             LegendeProgrammation ? LegendeProgrammation() : Texte(kLegendeProgrammation));
}

} // namespace ondi
