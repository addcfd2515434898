/*
 * Puts the settings of one artist's report on screen, writes the controls back into the core and
 * hands the report over to it. The shared base class holds the common controls, and this class
 * supplies what is particular to artists through the overrides ecrireReglages, actualiserBoutons
 * and lancer. The constructor passes the stored settings to the base as starting values; later
 * edits go back through ecrireReglages.
 */
#include "history/ui/artist_report_tab.h"

#include <QCheckBox>
#include <QComboBox>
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

// The tab's texts in the language in force.
constexpr int kTexteOnglet = 533;  // "Rapports par artiste"
constexpr int kTexteArtiste = 535; // "Artiste :"
constexpr int kTexteComplet = 541; // "Historique complet"
// The period's radio button shows no caption: its name for the screen reader.
constexpr int kTextePeriode = 811; // "Période"

TOngletRapport::TForme Forme()
{
    TOngletRapport::TForme f;
    f.Prefixe = QStringLiteral("RapportArtiste_");
    f.Liste = QStringLiteral("Artistes");
    f.Lignes = 8;
    f.Du = 493;          // "Du"
    f.Au = 499;          // "au"
    f.Global = 542;      // "Rapport global"
    f.Detail = 543;      // "Rapport détaillé"
    f.Saut = 544;        // "Saut de page entre les deux parties"
    f.Commentaire = 527; // "Commentaire :"
    f.Generer = 501;     // "Générer"
    return f;
}

// The stored flag means the whole history while the value passed on means a period, hence the
// negation. Values are matched by position, so their order must follow the members of TValeurs.
TOngletRapport::TValeurs Valeurs(const TReglagesRapportArtiste &r)
{
    return {r.Artiste, !r.HistoriqueComplet, r.Debut, r.Fin, r.Global, r.Detail, r.Saut, r.Commentaire};
}

} // namespace

// m_reglages refers to the core's own settings, not to a copy: what the controls write is at once
// what the core holds.
TOngletRapportArtiste::TOngletRapportArtiste(TRapportArtiste &rapport, QWidget *parent)
    : TOngletRapport(rapport.RechercheArtistes, Forme(), Valeurs(rapport.Reglages), parent)
    , m_rapport(rapport)
    , m_reglages(rapport.Reglages)
{
    setObjectName(QStringLiteral("PageRapportArtiste"));
    auto *ligneArtiste = new QHBoxLayout;
    ligneArtiste->addWidget(m_legendes.Etiquette(kTexteArtiste, m_noms));
    ligneArtiste->addWidget(m_noms, 1);
    m_legendes.Legende(m_option1, kTexteComplet);
    m_legendes.Nom(m_option2, kTextePeriode);
    auto *periode = new QHBoxLayout;
    periode->addWidget(m_option2);
    placerPeriode(periode);

    auto *disposition = new QVBoxLayout(this);
    disposition->addLayout(ligneArtiste);
    disposition->addWidget(m_option1);
    disposition->addLayout(periode);
    disposition->addWidget(m_global);
    disposition->addWidget(m_detail);
    disposition->addWidget(m_saut);
    placerCommentaire(disposition);

    // toggled fires when the button is checked and when it is cleared, so this one connection
    // covers a switch in either direction.
    connect(m_option1, &QRadioButton::toggled, this, [this] { ecrireReglages(); });
    inscrire([this] { LegenderPage(this, Texte(kTexteOnglet)); });
    connect(&m_rapport, &TRapportArtiste::RapportTermine, this, &TOngletRapportArtiste::terminer);
    nomChange();
}

void TOngletRapportArtiste::ecrireReglages()
{
    // All settings are taken from the controls together, so writing during loading could replace
    // stored values with those of controls not yet filled.
    if (m_chargement)
        return;
    m_reglages.Artiste = m_noms->currentText();
    m_reglages.HistoriqueComplet = m_option1->isChecked();
    m_reglages.Debut = MomentControles(m_periode.Date1, m_periode.Heure1);
    m_reglages.Fin = MomentControles(m_periode.Date2, m_periode.Heure2);
    m_reglages.Global = m_global->isChecked();
    m_reglages.Detail = m_detail->isChecked();
    m_reglages.Saut = m_saut->isChecked();
    m_reglages.Commentaire = m_commentaire->toPlainText();
}

void TOngletRapportArtiste::actualiserBoutons()
{
    // A report needs a name that is an element of the combo, an idle core and at least one of the
    // two parts.
    m_generer->setEnabled(TexteEstElement(m_noms) && !m_rapport.Occupe()
                          && (m_global->isChecked() || m_detail->isChecked()));
    // The page break lies between the two parts, so it has a meaning only with both.
    m_saut->setEnabled(m_global->isChecked() && m_detail->isChecked());
}

bool TOngletRapportArtiste::lancer(const TParametresRapport &p)
{
    return m_rapport.Generer(p);
}

void TOngletRapportArtiste::MenuPlaylist_Item8Click(const QString &artiste)
{
    m_noms->setEditText(artiste);
    nomChange();
    AfficherOnglets(m_noms);
}

void TOngletRapportArtiste::ClientDataSetAfterOpen()
{
    // The search forgets first, so that nomChange does not work from names found before the
    // reload.
    m_rapport.RechercheArtistes.Oublier();
    nomChange();
}

} // namespace ondi
