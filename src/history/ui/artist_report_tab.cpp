#include "history/ui/artist_report_tab.h"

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
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <utility>

namespace ondi {
namespace {

// The tab's texts in the language in force.
constexpr int kTexteOnglet = 533;      // "Rapports par artiste"
constexpr int kTexteArtiste = 535;     // "Artiste :"
constexpr int kTexteComplet = 541;     // "Historique complet"
constexpr int kTexteDu = 493;          // "Du"
constexpr int kTexteAu = 499;          // "au"
constexpr int kTexteA = 9;             // "à", as in the dates
constexpr int kTexteGlobal = 542;      // "Rapport global"
constexpr int kTexteDetail = 543;      // "Rapport détaillé"
constexpr int kTexteSaut = 544;        // "Saut de page entre les deux parties"
constexpr int kTexteCommentaire = 527; // "Commentaire :"
constexpr int kTexteGenerer = 501;     // "Générer"
// The period's radio button shows no caption: its name for the screen reader.
constexpr int kTextePeriode = 811; // "Période"

// The artist combo drops down this many lines, and the search asks for as
// many names.
constexpr int kLignesArtistes = 8;

} // namespace

TOngletRapportArtiste::TOngletRapportArtiste(TRapportArtiste &rapport, QWidget *parent)
    : QWidget(parent)
    , AvertirIncomplet(AvertirStationIncomplete)
    , ChoisirPdf(ChoisirFichierPdf)
    , AfficherFin(AfficherFinRapportPdf)
    , m_rapport(rapport)
    , m_reglages(rapport.Reglages)
{
    setObjectName(QStringLiteral("PageRapportArtiste"));
    construire();
    connect(&m_rapport.RechercheArtistes, &TRechercheNoms::Resultat, this, [this](const QStringList &noms) {
        RemplacerElements(m_artistes, noms);
        // Only the buttons: asking again here would post the same text
        // for ever.
        actualiserBoutons();
    });
    connect(&m_rapport, &TRapportArtiste::RapportTermine, this, &TOngletRapportArtiste::terminer);
    RapportArtiste_ArtistesChange();
}

void TOngletRapportArtiste::construire()
{
    m_chargement = true;
    m_artistes = new QComboBox;
    m_artistes->setObjectName(QStringLiteral("RapportArtiste_Artistes"));
    m_artistes->setEditable(true);
    m_artistes->setInsertPolicy(QComboBox::NoInsert);
    m_artistes->setMaxVisibleItems(kLignesArtistes);
    m_artistes->setCompleter(nullptr);
    m_artistes->setEditText(m_reglages.Artiste);
    auto *legendeArtiste = Etiquette({}, m_artistes);
    auto *ligneArtiste = new QHBoxLayout;
    ligneArtiste->addWidget(legendeArtiste);
    ligneArtiste->addWidget(m_artistes, 1);

    m_option1 = new QRadioButton;
    m_option1->setObjectName(QStringLiteral("RapportArtiste_Option1_Radio"));
    m_option2 = new QRadioButton;
    m_option2->setObjectName(QStringLiteral("RapportArtiste_Option2_Radio"));
    (m_reglages.HistoriqueComplet ? m_option1 : m_option2)->setChecked(true);
    m_periode.Date1 = new QDateEdit;
    m_periode.Date1->setObjectName(QStringLiteral("RapportArtiste_Option2_Date1"));
    m_periode.Heure1 = new QTimeEdit;
    m_periode.Heure1->setObjectName(QStringLiteral("RapportArtiste_Option2_Heure1"));
    m_periode.Date2 = new QDateEdit;
    m_periode.Date2->setObjectName(QStringLiteral("RapportArtiste_Option2_Date2"));
    m_periode.Heure2 = new QTimeEdit;
    m_periode.Heure2->setObjectName(QStringLiteral("RapportArtiste_Option2_Heure2"));
    AfficherMoment(m_periode.Date1, m_periode.Heure1, m_reglages.Debut);
    AfficherMoment(m_periode.Date2, m_periode.Heure2, m_reglages.Fin);
    const std::pair<QLabel *, int> legendesPeriode[] = {{Etiquette({}, m_periode.Date1), kTexteDu},
                                                        {Etiquette({}, m_periode.Heure1), kTexteA},
                                                        {Etiquette({}, m_periode.Date2), kTexteAu},
                                                        {Etiquette({}, m_periode.Heure2), kTexteA}};
    auto *periode = new QHBoxLayout;
    periode->addWidget(m_option2);
    for (const auto &[label, numero] : legendesPeriode) {
        periode->addWidget(label);
        periode->addWidget(label->buddy());
    }
    periode->addStretch(1);
    // A click anywhere on the period's captions or pickers chooses it; the
    // pickers' text fields are widgets of their own.
    for (const auto &[label, numero] : legendesPeriode) {
        for (QWidget *w : {static_cast<QWidget *>(label), label->buddy()}) {
            m_cliquesPeriode.append(w);
            for (QWidget *interieur : w->findChildren<QWidget *>())
                m_cliquesPeriode.append(interieur);
        }
    }
    for (QObject *o : std::as_const(m_cliquesPeriode))
        o->installEventFilter(this);

    m_global = new QCheckBox;
    m_global->setObjectName(QStringLiteral("RapportArtiste_Global"));
    m_global->setChecked(m_reglages.Global);
    m_detail = new QCheckBox;
    m_detail->setObjectName(QStringLiteral("RapportArtiste_Detail"));
    m_detail->setChecked(m_reglages.Detail);
    m_saut = new QCheckBox;
    m_saut->setObjectName(QStringLiteral("RapportArtiste_Saut"));
    m_saut->setChecked(m_reglages.Saut);

    m_commentaire = new QPlainTextEdit(m_reglages.Commentaire);
    m_commentaire->setObjectName(QStringLiteral("RapportArtiste_Commentaire"));
    m_commentaire->setTabChangesFocus(true);
    m_generer = Bouton(QStringLiteral("RapportArtiste_Generer"), {});
    auto *legendeCommentaire = Etiquette({}, m_commentaire);

    auto *disposition = new QVBoxLayout(this);
    disposition->addLayout(ligneArtiste);
    disposition->addWidget(m_option1);
    disposition->addLayout(periode);
    disposition->addWidget(m_global);
    disposition->addWidget(m_detail);
    disposition->addWidget(m_saut);
    disposition->addWidget(legendeCommentaire);
    disposition->addWidget(m_commentaire, 1);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(m_generer);
    disposition->addLayout(boutons);

    RegistreTraduction().Inscrire(this, [this, legendeArtiste, legendesPeriode, legendeCommentaire] {
        LegenderPage(this, Texte(kTexteOnglet));
        // The dates as the language writes them.
        PreparerPeriode(m_periode);
        Legender(legendeArtiste, Texte(kTexteArtiste));
        for (const auto &[label, numero] : legendesPeriode)
            Legender(label, Texte(numero));
        Legender(legendeCommentaire, Texte(kTexteCommentaire));
        m_option1->setText(Texte(kTexteComplet));
        m_option2->setAccessibleName(Texte(kTextePeriode));
        m_global->setText(Texte(kTexteGlobal));
        m_detail->setText(Texte(kTexteDetail));
        m_saut->setText(Texte(kTexteSaut));
        m_generer->setText(Texte(kTexteGenerer));
    });

    connect(m_artistes, &QComboBox::editTextChanged, this, [this] {
        ecrireReglages();
        RapportArtiste_ArtistesChange();
    });
    connect(m_artistes, &QComboBox::currentIndexChanged, this, [this] { RapportArtiste_ArtistesChange(); });
    for (QCheckBox *c : {m_global, m_detail})
        connect(c, &QCheckBox::toggled, this, [this] {
            ecrireReglages();
            RapportArtiste_ArtistesChange();
        });
    connect(m_saut, &QCheckBox::toggled, this, [this] { ecrireReglages(); });
    connect(m_option1, &QRadioButton::toggled, this, [this] { ecrireReglages(); });
    connect(m_periode.Date1, &QDateEdit::dateChanged, this, [this] { RapportArtiste_Option2_Date2Change(true); });
    connect(m_periode.Heure1, &QTimeEdit::timeChanged, this, [this] { RapportArtiste_Option2_Date2Change(true); });
    connect(m_periode.Date2, &QDateEdit::dateChanged, this, [this] { RapportArtiste_Option2_Date2Change(false); });
    connect(m_periode.Heure2, &QTimeEdit::timeChanged, this, [this] { RapportArtiste_Option2_Date2Change(false); });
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
    connect(m_generer, &QPushButton::clicked, this, &TOngletRapportArtiste::RapportArtiste_GenererClick);
    m_chargement = false;
}

void TOngletRapportArtiste::ecrireReglages()
{
    if (m_chargement)
        return;
    m_reglages.Artiste = m_artistes->currentText();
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
    m_generer->setEnabled(TexteEstElement(m_artistes) && !m_rapport.Occupe()
                          && (m_global->isChecked() || m_detail->isChecked()));
    m_saut->setEnabled(m_global->isChecked() && m_detail->isChecked());
}

void TOngletRapportArtiste::RapportArtiste_ArtistesChange()
{
    if (!TexteEstElement(m_artistes))
        m_rapport.RechercheArtistes.Rechercher(m_artistes->currentText(), m_artistes->maxVisibleItems());
    actualiserBoutons();
}

void TOngletRapportArtiste::RapportArtiste_Option2_Date2Change(bool debut)
{
    if (m_chargement)
        return;
    m_chargement = true;
    SuivrePeriode(m_periode, debut);
    m_chargement = false;
    m_option2->setChecked(true);
    ecrireReglages();
}

void TOngletRapportArtiste::RapportArtiste_Option2_Label1Click()
{
    m_option2->setChecked(true);
}

bool TOngletRapportArtiste::eventFilter(QObject *objet, QEvent *evenement)
{
    if (evenement->type() == QEvent::MouseButtonPress && m_cliquesPeriode.contains(objet))
        RapportArtiste_Option2_Label1Click();
    return QWidget::eventFilter(objet, evenement);
}

void TOngletRapportArtiste::MenuPlaylist_Item8Click(const QString &artiste)
{
    m_artistes->setEditText(artiste);
    RapportArtiste_ArtistesChange();
    AfficherOnglets(m_artistes);
}

void TOngletRapportArtiste::ClientDataSetAfterOpen()
{
    m_rapport.RechercheArtistes.Oublier();
    RapportArtiste_ArtistesChange();
}

void TOngletRapportArtiste::RapportArtiste_GenererClick()
{
    if (!TexteEstElement(m_artistes))
        return;
    const QString artiste = m_artistes->currentText().trimmed();
    const TStationRapport station = Station ? Station() : TStationRapport{};
    if (StationIncomplete(station) && AvertirIncomplet && !AvertirIncomplet(this, TextesComposes().OngletParametres)) {
        if (AfficherOptions)
            AfficherOptions();
        return;
    }
    const int options = (m_global->isChecked() ? 1 : 0) + (m_detail->isChecked() ? 2 : 0);
    if (options == 0 || !ChoisirPdf)
        return;
    const QString chemin = ChoisirPdf(this, PropositionPdf(m_dossierPdf, artiste));
    if (chemin.isEmpty())
        return;
    m_dossierPdf = QFileInfo(chemin).absolutePath();
    m_generer->setEnabled(false);

    TParametresRapport p;
    p.Chemin = chemin;
    p.Nom = artiste;
    p.Banniere = LireBanniere(station.Banniere);
    p.Saut = m_saut->isChecked();
    p.Commentaire = m_commentaire->toPlainText();
    p.Telephone = station.Telephone;
    p.Mail = station.Mail;
    p.Responsable = station.Responsable;
    p.URL = station.URL;
    p.NomRadio = station.NomRadio;
    p.Options = options;
    if (!m_option1->isChecked()) {
        p.Debut = MomentControles(m_periode.Date1, m_periode.Heure1);
        p.Fin = MomentControles(m_periode.Date2, m_periode.Heure2);
    }
    p.Maintenant = Maintenant ? Maintenant() : MaintenantUnixLocale();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    if (!m_rapport.Generer(p)) {
        QApplication::restoreOverrideCursor();
        RapportArtiste_ArtistesChange();
    }
}

void TOngletRapportArtiste::terminer(bool resultat, const QString &chemin)
{
    QApplication::restoreOverrideCursor();
    RapportArtiste_ArtistesChange();
    if (AfficherFin)
        AfficherFin(this, resultat, chemin);
}

} // namespace ondi
