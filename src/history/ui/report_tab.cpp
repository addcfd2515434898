/*
 * Builds and runs the controls that a derived report tab places in its own layout. The constructor
 * sets the starting values before it connects a signal, and inscrire ends the building phase by
 * dropping m_chargement. After that, a text that is not yet an item goes to the name search, whose
 * results come back through a signal and refill the combo. Générer gathers the controls into one
 * parameter block, passes it to lancer and leaves a busy cursor that terminer must take down
 * again.
 */
#include "history/ui/report_tab.h"

#include <utility>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "foundation/composed_texts.h"
#include "foundation/dates.h"
#include "foundation/report_pdf.h"
#include "foundation/ui/page_widgets.h"
#include "history/name_search.h"

namespace ondi {
namespace {

// "à", as in the dates.
constexpr int kTexteA = 9;

} // namespace

// The handlers reach ecrireReglages and actualiserBoutons, which are pure virtual here, so no
// signal may get through to them while this constructor runs: the values are set above the first
// connect, and a new control should keep to that order. AfficherFin starts as
// AfficherFinRapportPdf and may be replaced.
TOngletRapport::TOngletRapport(TRechercheNoms &recherche, const TForme &forme, const TValeurs &valeurs, QWidget *parent)
    : QWidget(parent)
    , AfficherFin(AfficherFinRapportPdf)
    , m_recherche(recherche)
{
    const auto nom = [&forme](const char *suffixe) { return forme.Prefixe + QLatin1String(suffixe); };
    m_noms = new QComboBox;
    m_noms->setObjectName(forme.Prefixe + forme.Liste);
    m_noms->setEditable(true);
    // Return in the field must not turn the typed text into an item, because genererClick takes an
    // item as a name that can be reported on.
    m_noms->setInsertPolicy(QComboBox::NoInsert);
    m_noms->setMaxVisibleItems(forme.Lignes);
    // The search's names are offered under the field as they come; the
    // typing goes on in the field meanwhile (a completer's list leaves it
    // the keys, a combo's own list would take them). They are the search's
    // own choice, wildcards and all: the list shows them unfiltered.
    m_completion = new QCompleter(m_noms->model(), m_noms);
    m_completion->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completion->setCaseSensitivity(Qt::CaseInsensitive);
    m_completion->setMaxVisibleItems(forme.Lignes);
    m_noms->setCompleter(m_completion);
    m_noms->setEditText(valeurs.Nom);

    m_option1 = new QRadioButton;
    m_option1->setObjectName(nom("Option1_Radio"));
    m_option2 = new QRadioButton;
    m_option2->setObjectName(nom("Option2_Radio"));
    (valeurs.ParPeriode ? m_option2 : m_option1)->setChecked(true);
    m_periode.Date1 = new QDateEdit;
    m_periode.Date1->setObjectName(nom("Option2_Date1"));
    m_periode.Heure1 = new QTimeEdit;
    m_periode.Heure1->setObjectName(nom("Option2_Heure1"));
    m_periode.Date2 = new QDateEdit;
    m_periode.Date2->setObjectName(nom("Option2_Date2"));
    m_periode.Heure2 = new QTimeEdit;
    m_periode.Heure2->setObjectName(nom("Option2_Heure2"));
    PreparerPeriode(m_periode);
    AfficherMoment(m_periode.Date1, m_periode.Heure1, valeurs.Debut);
    AfficherMoment(m_periode.Date2, m_periode.Heure2, valeurs.Fin);
    // In reading order, as placerPeriode lays the row out from this list and finds the pickers
    // through the captions' buddies.
    m_legendesPeriode = {
        m_legendes.Etiquette(forme.Du, m_periode.Date1), m_legendes.Etiquette(kTexteA, m_periode.Heure1),
        m_legendes.Etiquette(forme.Au, m_periode.Date2), m_legendes.Etiquette(kTexteA, m_periode.Heure2)};
    // A click anywhere on the period's captions or pickers chooses it; the
    // pickers' text fields are widgets of their own.
    for (QLabel *label : std::as_const(m_legendesPeriode)) {
        for (QWidget *w : {static_cast<QWidget *>(label), label->buddy()}) {
            m_cliquesPeriode.append(w);
            for (QWidget *interieur : w->findChildren<QWidget *>())
                m_cliquesPeriode.append(interieur);
        }
    }
    for (QObject *o : std::as_const(m_cliquesPeriode))
        o->installEventFilter(this);

    m_global = m_legendes.Legende(new QCheckBox, forme.Global);
    m_global->setObjectName(nom("Global"));
    m_global->setChecked(valeurs.Global);
    m_detail = m_legendes.Legende(new QCheckBox, forme.Detail);
    m_detail->setObjectName(nom("Detail"));
    m_detail->setChecked(valeurs.Detail);
    m_saut = m_legendes.Legende(new QCheckBox, forme.Saut);
    m_saut->setObjectName(nom("Saut"));
    m_saut->setChecked(valeurs.Saut);

    m_commentaire = new QPlainTextEdit(valeurs.Commentaire);
    m_commentaire->setObjectName(nom("Commentaire"));
    m_commentaire->setTabChangesFocus(true);
    m_legendeCommentaire = m_legendes.Etiquette(forme.Commentaire, m_commentaire);
    m_generer = m_legendes.Legende(Bouton(nom("Generer"), {}), forme.Generer);

    // The settings are written before the name is looked at, so that actualiserBoutons can already
    // rely on the new values.
    const auto changement = [this] {
        ecrireReglages();
        nomChange();
    };
    connect(m_noms, &QComboBox::editTextChanged, this, changement);
    connect(m_noms, &QComboBox::currentIndexChanged, this, changement);
    for (QCheckBox *c : {m_global, m_detail})
        connect(c, &QCheckBox::toggled, this, changement);
    connect(m_saut, &QCheckBox::toggled, this, [this] { ecrireReglages(); });
    connect(m_periode.Date1, &QDateEdit::dateChanged, this, [this] { periodeChange(true); });
    connect(m_periode.Heure1, &QTimeEdit::timeChanged, this, [this] { periodeChange(true); });
    connect(m_periode.Date2, &QDateEdit::dateChanged, this, [this] { periodeChange(false); });
    connect(m_periode.Heure2, &QTimeEdit::timeChanged, this, [this] { periodeChange(false); });
    connect(m_commentaire, &QPlainTextEdit::textChanged, this, [this] {
        // The memo holds at most 255 characters.
        const QString texte = m_commentaire->toPlainText();
        if (texte.size() > kLongueurCommentaireRapport) {
            // Blocked, or setPlainText would emit textChanged and run this handler again inside
            // itself. The cursor goes to the end because setPlainText puts it back at the start;
            // the cut text is then stored once, below.
            const QSignalBlocker blocage(m_commentaire);
            m_commentaire->setPlainText(texte.left(kLongueurCommentaireRapport));
            m_commentaire->moveCursor(QTextCursor::End);
        }
        ecrireReglages();
    });
    connect(m_generer, &QPushButton::clicked, this, &TOngletRapport::genererClick);
    connect(&m_recherche, &TRechercheNoms::Resultat, this, [this](const QStringList &noms) {
        RemplacerElements(m_noms, noms);
        proposerNoms();
        // Only the buttons: asking again here would post the same text
        // for ever.
        actualiserBoutons();
    });
}

void TOngletRapport::placerPeriode(QHBoxLayout *ligne) const
{
    for (QLabel *label : m_legendesPeriode) {
        ligne->addWidget(label);
        ligne->addWidget(label->buddy());
    }
    ligne->addStretch(1);
}

void TOngletRapport::placerCommentaire(QVBoxLayout *disposition) const
{
    disposition->addWidget(m_legendeCommentaire);
    disposition->addWidget(m_commentaire, 1);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(m_generer);
    disposition->addLayout(boutons);
}

void TOngletRapport::inscrire(std::function<void()> ensuite)
{
    m_legendes.Inscrire(this, [this, ensuite = std::move(ensuite)] {
        // The dates as the language writes them.
        PreparerPeriode(m_periode);
        if (ensuite)
            ensuite();
    });
    // Up to here periodeChange ignores the pickers, so preparing them neither selects the period
    // option nor writes settings.
    m_chargement = false;
}

void TOngletRapport::nomChange()
{
    if (!TexteEstElement(m_noms))
        m_recherche.Rechercher(m_noms->currentText(), m_noms->maxVisibleItems());
    actualiserBoutons();
}

void TOngletRapport::proposerNoms()
{
    // Only to the one typing: a search posted by the program (the saved
    // name at start, a changed list) opens nothing.
    const bool saisie = m_noms->lineEdit() && m_noms->lineEdit()->hasFocus();
    if (saisie && m_noms->count() > 0 && !TexteEstElement(m_noms))
        m_completion->complete();
    else
        m_completion->popup()->hide();
}

void TOngletRapport::periodeChange(bool debut)
{
    // The flag serves twice: it is up during construction, and again around SuivrePeriode, which
    // may move the other pickers. Their signals then return here and stop, instead of starting
    // another round.
    if (m_chargement)
        return;
    m_chargement = true;
    SuivrePeriode(m_periode, debut);
    m_chargement = false;
    m_option2->setChecked(true);
    ecrireReglages();
}

void TOngletRapport::ChoisirPeriode()
{
    m_option2->setChecked(true);
}

bool TOngletRapport::eventFilter(QObject *objet, QEvent *evenement)
{
    if (evenement->type() == QEvent::MouseButtonPress && m_cliquesPeriode.contains(objet))
        ChoisirPeriode();
    // The press is observed, not consumed: the base filter returns false, and the picker or its
    // text field still receives the click.
    return QWidget::eventFilter(objet, evenement);
}

// Until the file is chosen, each early return leaves the controls as they were. Once the button is
// disabled, either the failure branch at the end or terminer must put things back.
void TOngletRapport::genererClick()
{
    if (!TexteEstElement(m_noms))
        return;
    const QString nom = m_noms->currentText().trimmed();
    const TStationRapport station = Station ? Station() : TStationRapport{};
    if (StationIncomplete(station) && !AvertirStationIncomplete(this, TextesComposes().OngletParametres)) {
        if (AfficherOptions)
            AfficherOptions();
        return;
    }
    // Global counts 1 and Detail counts 2: both ticked give 3, Detail alone gives 2, and 0 means a
    // report without parts, for which no file is asked.
    const int options = (m_global->isChecked() ? 1 : 0) + (m_detail->isChecked() ? 2 : 0);
    if (options == 0)
        return;
    const QString chemin = ChoisirFichierPdf(this, PropositionPdf(m_dossierPdf, nom));
    if (chemin.isEmpty())
        return;
    m_dossierPdf = QFileInfo(chemin).absolutePath();
    m_generer->setEnabled(false);

    TParametresRapport p;
    p.Chemin = chemin;
    p.Nom = nom;
    p.Banniere = LireBanniere(station.Banniere);
    p.Saut = m_saut->isChecked();
    p.Commentaire = m_commentaire->toPlainText();
    p.Telephone = station.Telephone;
    p.Mail = station.Mail;
    p.Responsable = station.Responsable;
    p.URL = station.URL;
    p.NomRadio = station.NomRadio;
    p.Options = options;
    // With the other option chosen, Debut and Fin keep the defaults of TParametresRapport, and the
    // dates on screen are not used.
    if (m_option2->isChecked()) {
        p.Debut = MomentControles(m_periode.Date1, m_periode.Heure1);
        p.Fin = MomentControles(m_periode.Date2, m_periode.Heure2);
    }
    p.Maintenant = Maintenant ? Maintenant() : MaintenantUnixLocale();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Override cursors stack, so each one set needs one restore. A refused start restores it here
    // and nomChange works out the buttons again; after a start that succeeded, terminer does both.
    if (!lancer(p)) {
        QApplication::restoreOverrideCursor();
        nomChange();
    }
}

// To be called once for a lancer that returned true, since it takes down one override cursor.
// Cursor and buttons are put right before AfficherFin, so a dialog opened there does not stand
// under a busy cursor.
void TOngletRapport::terminer(bool resultat, const QString &chemin)
{
    QApplication::restoreOverrideCursor();
    nomChange();
    if (AfficherFin)
        AfficherFin(this, resultat, chemin);
}

} // namespace ondi
