// The page "Source" of the titling tool: the list editor of the sources,
// the field rules of each source type, the Valider and Supprimer handlers and
// the Icecast offset test. Its list lines are drawn by TDessinSources
// (sources_painter.h).
#include "titling/ui/sources_page.h"

#include "foundation/strings.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/urls.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/page_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace ondi {
namespace {

// Placeholder and tooltip of the tag field, put back when that field is emptied, and stored for
// the local file, remote file and Shoutcast types. A new source gets the same text from
// nouvelElement, so the two places have to change together.
const QString kTagParDefaut = QStringLiteral("Current Song:");
// The delay boxes enforce this range, so enregistrerSource can store value() without checking it
// again.
constexpr int kDelaiMin = 10;
constexpr int kDelaiMax = 300;
constexpr int kDelaiParDefaut = 10;

QSpinBox *delai(const QString &nom)
{
    auto *s = new QSpinBox;
    s->setObjectName(nom);
    s->setRange(kDelaiMin, kDelaiMax);
    s->setValue(kDelaiParDefaut);
    return s;
}

// A caption named by its number in the language; the page sets its text.
QLabel *etiquette(QWidget *buddy)
{
    return Etiquette(QString(), buddy);
}

} // namespace

// ---------------------------------------------------------------------------

TPageSources::TPageSources(TListesTitrage &listes, TServiceTestOffset testOffset, QWidget *parent)
    : QWidget(parent)
    , m_listes(listes)
    , m_testOffset(std::move(testOffset))
{
    setObjectName(QStringLiteral("PageSource"));
    // Has to come before the rest: the caption callback, the adapter and the editor all work on
    // the pointers that construire stores in m_champs and m_syntaxes.
    construire();
    m_legendes.Inscrire(this, [this] {
        // The syntax reminders stand apart from the fields by a space.
        for (QLabel *syntaxe : m_syntaxes)
            syntaxe->setText(QLatin1Char(' ') + Texte(51).trimmed() + QLatin1Char(' '));
    });
    // The delay explanations are composed from the text and the delays.
    RegistreTraduction().InscrireActualisation(this, [this] { Source_PHPDelai1Change(); });

    // The adapter comes first because the editor is built on it. Until m_editeur is set,
    // Source_IceCastURLChange skips marking a modification.
    m_adaptateur = std::make_unique<TAdaptateurSources>(m_listes, m_champs, *this);
    m_editeur = std::make_unique<TEditeurListe>(*m_adaptateur,
                                                ControlesListe{m_champs.PanelSource, m_champs.Source_Liste,
                                                               m_champs.Source_Valider, m_champs.Source_Ajouter,
                                                               m_champs.Source_Supprimer});
    m_editeur->Demarrer();
}

TPageSources::~TPageSources() = default;

// Builds the widgets into m_champs, connects the handlers, then lays everything out. The sub-pages
// go into ClasseurSelectionSource in type order: local file 0, remote file 1, Shoutcast 2, Icecast
// 3, Steamcast 4, then the empty page 5. The type box, remplirChamps and enregistrerSource rely on
// these indexes, so a new type has to take the same position in all of them.
void TPageSources::construire()
{
    TChampsSource &c = m_champs;

    // The list and its buttons.
    c.Source_Liste = new QListWidget;
    c.Source_Liste->setObjectName(QStringLiteral("Source_Liste"));
    // The list is the delegate's parent and deletes it; setItemDelegate does not take ownership.
    c.Source_Liste->setItemDelegate(new TDessinSources(m_listes.SourcesTitrage, c.Source_Liste));
    // Lets eventFilter turn the Delete key into Supprimer.
    c.Source_Liste->installEventFilter(this);
    m_legendes.Nom(c.Source_Liste, 58);
    c.Source_Ajouter = m_legendes.Legende(Bouton(QStringLiteral("Source_Ajouter"), QString()), 70);
    c.Source_Supprimer = m_legendes.Legende(Bouton(QStringLiteral("Source_Supprimer"), QString()), 71);
    // The page runs the deletion itself, since the default role may have to pass to another
    // source.
    connect(c.Source_Supprimer, &QPushButton::clicked, this, &TPageSources::Source_SupprimerClick);

    // The panel: name, type, default box.
    c.PanelSource = new QWidget;
    c.PanelSource->setObjectName(QStringLiteral("PanelSource"));
    c.Source_Nom = EditionNommee(QStringLiteral("Source_Nom"));
    c.Source_NomLabel = m_legendes.Legende(etiquette(c.Source_Nom), 59);
    c.Source_Type = new QComboBox;
    c.Source_Type->setObjectName(QStringLiteral("Source_Type"));
    // The five types, in the order of their pages; none chosen yet.
    for (int type = 0; type < 5; ++type) {
        c.Source_Type->addItem(QString());
        // Captions 61 to 65 in type order: type 0 takes 61, type 4 takes 65.
        m_legendes.Element(c.Source_Type, type, 61 + type);
    }
    // Adding the first item to an empty combo box selects it, so the selection has to be taken
    // back.
    c.Source_Type->setCurrentIndex(-1);
    c.Source_TypeLabel = m_legendes.Legende(etiquette(c.Source_Type), 60);
    // activated fires for a choice made by the user and not for setCurrentIndex, so remplirChamps
    // can set the type without Source_TypeSelect wiping the fields.
    connect(c.Source_Type, &QComboBox::activated, this, &TPageSources::Source_TypeSelect);
    c.Source_Defaut = new QCheckBox;
    c.Source_Defaut->setObjectName(QStringLiteral("Source_Defaut"));
    c.Source_DefautLabel = m_legendes.Legende(etiquette(c.Source_Defaut), 66);
    c.Source_DefautLabel->setObjectName(QStringLiteral("Source_DefautLabel"));
    // The caption is a label apart from the box, so eventFilter has to pass its clicks on.
    c.Source_DefautLabel->installEventFilter(this);

    c.ClasseurSelectionSource = new QStackedWidget;
    c.ClasseurSelectionSource->setObjectName(QStringLiteral("ClasseurSelectionSource"));

    // Local file.
    {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("PageSourceFichier"));
        c.Source_Fichier = EditionNommee(QStringLiteral("Source_Fichier"));
        // No typing here: the path comes from the file dialog or from the stored source.
        c.Source_Fichier->setReadOnly(true);
        c.Source_FichierChoisir = Bouton(QStringLiteral("Source_FichierChoisir"), QStringLiteral("..."));
        m_legendes.Nom(c.Source_FichierChoisir, 657);
        connect(c.Source_FichierChoisir, &QPushButton::clicked, this, &TPageSources::Source_FichierChoisirClick);
        auto *grille = new QGridLayout(page);
        QLabel *legende = m_legendes.Legende(etiquette(c.Source_Fichier), 387);
        grille->addWidget(legende, 0, 0);
        grille->addWidget(c.Source_Fichier, 0, 1);
        grille->addWidget(c.Source_FichierChoisir, 0, 2);
        grille->setRowStretch(1, 1);
        c.ClasseurSelectionSource->addWidget(page);
    }
    // The four fetched types share a shape: address with its test button,
    // their own fields, then the delay with its explanation.
    const auto pageDistante = [&](const QString &nomPage, QLineEdit *&url, const QString &nomURL, QPushButton *&test,
                                  const QString &nomTest, bool avecSyntaxe) {
        // url and test are references to the pointers in m_champs, so the widgets are created and
        // recorded in one go. The grid is returned for the caller to add its own rows below.
        auto *page = new QWidget;
        page->setObjectName(nomPage);
        url = EditionNommee(nomURL);
        test = m_legendes.Legende(Bouton(nomTest, QString()), 651);
        m_legendes.Nom(test, 652);
        auto *grille = new QGridLayout(page);
        QLabel *legende = m_legendes.Legende(etiquette(url), 388);
        grille->addWidget(legende, 0, 0);
        grille->addWidget(url, 0, 1);
        grille->addWidget(test, 0, 2);
        if (avecSyntaxe) {
            // The syntax reminder beside the server addresses.
            auto *syntaxe = new QLabel;
            syntaxe->setTextFormat(Qt::PlainText);
            // The text is written by the callback registered in the constructor, which goes
            // through m_syntaxes.
            m_syntaxes.push_back(syntaxe);
            grille->addWidget(syntaxe, 1, 1);
        }
        // The order of the calls to pageDistante gives each sub-page its index, hence its type.
        c.ClasseurSelectionSource->addWidget(page);
        return grille;
    };
    const auto ligneDelai = [this](QGridLayout *grille, QSpinBox *spin, QLabel *info) {
        // Takes the first free row, so ligneDelai must be called after the type's own fields are
        // in. For Icecast the address and the syntax use rows 0 and 1, the three fields 2 to 4,
        // the delay 5, its explanation 6, and row 7 takes the spare height.
        const int ligne = grille->rowCount();
        QLabel *legende = m_legendes.Legende(etiquette(spin), 389);
        grille->addWidget(legende, ligne, 0);
        grille->addWidget(spin, ligne, 1);
        grille->addWidget(info, ligne + 1, 0, 1, 3);
        grille->setRowStretch(ligne + 2, 1);
    };

    // Remote file.
    {
        QGridLayout *grille = pageDistante(QStringLiteral("PageSourcePHP"), c.Source_PHPURL,
                                           QStringLiteral("Source_PHPURL"), c.Source_PHPURLTest,
                                           QStringLiteral("Source_PHPURLTest"), false);
        c.Source_PHPDelai = delai(QStringLiteral("Source_PHPDelai"));
        c.Source_PHPDelaiInfo = LabelInformation(QStringLiteral("Source_PHPDelaiInfo"));
        ligneDelai(grille, c.Source_PHPDelai, c.Source_PHPDelaiInfo);
    }
    // Shoutcast.
    {
        QGridLayout *grille = pageDistante(QStringLiteral("PageSourceShoutCast"), c.Source_ShoutCastURL,
                                           QStringLiteral("Source_ShoutCastURL"), c.Source_ShoutCastURLTest,
                                           QStringLiteral("Source_ShoutCastURLTest"), true);
        c.Source_ShoutCastDelai = delai(QStringLiteral("Source_ShoutCastDelai"));
        c.Source_ShoutCastDelaiInfo = LabelInformation(QStringLiteral("Source_ShoutCastDelaiInfo"));
        ligneDelai(grille, c.Source_ShoutCastDelai, c.Source_ShoutCastDelaiInfo);
    }
    // Icecast.
    {
        QGridLayout *grille = pageDistante(QStringLiteral("PageSourceIceCast"), c.Source_IceCastURL,
                                           QStringLiteral("Source_IceCastURL"), c.Source_IceCastURLTest,
                                           QStringLiteral("Source_IceCastURLTest"), true);
        c.Source_IceCastMontage = EditionNommee(QStringLiteral("Source_IceCastMontage"));
        c.Source_IceCastOffset = EditionNommee(QStringLiteral("Source_IceCastOffset"));
        // Stops unwanted keys before they reach the field; Source_IceCastOffsetChange deals with
        // text that arrives another way.
        c.Source_IceCastOffset->installEventFilter(this);
        c.Source_IceCastOffsetTest = m_legendes.Legende(Bouton(QStringLiteral("Source_IceCastOffsetTest"), QString()),
                                                        651);
        m_legendes.Nom(c.Source_IceCastOffsetTest, 656);
        c.Source_IceCastTag = EditionNommee(QStringLiteral("Source_IceCastTag"));
        c.Source_IceCastTag->setPlaceholderText(kTagParDefaut);
        c.Source_IceCastTag->setToolTip(kTagParDefaut);
        const std::pair<QLineEdit *, int> champs[] = {
            {c.Source_IceCastMontage, 52}, {c.Source_IceCastOffset, 391}, {c.Source_IceCastTag, 655}};
        for (const auto &[champ, numero] : champs) {
            // Read once, before adding: the caption makes the row count grow, and a second reading
            // would put the field one row lower.
            const int ligne = grille->rowCount();
            QLabel *legende = m_legendes.Legende(etiquette(champ), numero);
            grille->addWidget(legende, ligne, 0);
            grille->addWidget(champ, ligne, 1);
            if (champ == c.Source_IceCastOffset)
                grille->addWidget(c.Source_IceCastOffsetTest, ligne, 2);
        }
        c.Source_IceCastDelai = delai(QStringLiteral("Source_IceCastDelai"));
        c.Source_IceCastDelaiInfo = LabelInformation(QStringLiteral("Source_IceCastDelaiInfo"));
        ligneDelai(grille, c.Source_IceCastDelai, c.Source_IceCastDelaiInfo);
        // The offset has a handler of its own because its rule is about digits; the address, mount
        // and tag share Source_IceCastURLChange.
        connect(c.Source_IceCastOffset, &QLineEdit::textChanged, this, &TPageSources::Source_IceCastOffsetChange);
        connect(c.Source_IceCastOffsetTest, &QPushButton::clicked, this, &TPageSources::Source_IceCastOffsetTestClick);
    }
    // Steamcast.
    {
        QGridLayout *grille = pageDistante(QStringLiteral("PageSourceSteamCast"), c.Source_SteamcastURL,
                                           QStringLiteral("Source_SteamcastURL"), c.Source_SteamCastURLTest,
                                           QStringLiteral("Source_SteamCastURLTest"), true);
        c.Source_SteamCastMontage = EditionNommee(QStringLiteral("Source_SteamCastMontage"));
        const int ligne = grille->rowCount();
        QLabel *legende = m_legendes.Legende(etiquette(c.Source_SteamCastMontage), 52);
        grille->addWidget(legende, ligne, 0);
        grille->addWidget(c.Source_SteamCastMontage, ligne, 1);
        c.Source_SteamCastDelai = delai(QStringLiteral("Source_SteamCastDelai"));
        c.Source_SteamCastDelaiInfo = LabelInformation(QStringLiteral("Source_SteamCastDelaiInfo"));
        ligneDelai(grille, c.Source_SteamCastDelai, c.Source_SteamCastDelaiInfo);
    }
    {
        // Has to be added last, so that its index is kPageSourceVide, 5.
        auto *vide = new QWidget;
        vide->setObjectName(QStringLiteral("PageSourceVide"));
        c.ClasseurSelectionSource->addWidget(vide);
    }

    // One handler checks them together, so the address colours, the test buttons, the mount's
    // slash and the tag stay right whichever field changed.
    for (QLineEdit *e : {c.Source_PHPURL, c.Source_ShoutCastURL, c.Source_IceCastURL, c.Source_SteamcastURL,
                         c.Source_IceCastMontage, c.Source_SteamCastMontage, c.Source_IceCastTag})
        connect(e, &QLineEdit::textChanged, this, &TPageSources::Source_IceCastURLChange);
    for (QSpinBox *s : {c.Source_PHPDelai, c.Source_ShoutCastDelai, c.Source_IceCastDelai, c.Source_SteamCastDelai})
        connect(s, &QSpinBox::valueChanged, this, &TPageSources::Source_PHPDelai1Change);

    c.Source_Valider = m_legendes.Legende(Bouton(QStringLiteral("Source_Valider"), QString()), 69);

    auto *formulaire = new QGridLayout(c.PanelSource);
    formulaire->addWidget(c.Source_NomLabel, 0, 0);
    formulaire->addWidget(c.Source_Nom, 0, 1, 1, 2);
    formulaire->addWidget(c.Source_TypeLabel, 1, 0);
    formulaire->addWidget(c.Source_Type, 1, 1);
    auto *ligneDefaut = new QHBoxLayout;
    ligneDefaut->addWidget(c.Source_Defaut);
    ligneDefaut->addWidget(c.Source_DefautLabel);
    ligneDefaut->addStretch();
    formulaire->addLayout(ligneDefaut, 1, 2);
    formulaire->addWidget(c.ClasseurSelectionSource, 2, 0, 1, 3);
    formulaire->addWidget(c.Source_Valider, 3, 2, Qt::AlignRight);
    formulaire->setColumnStretch(1, 1);

    auto *gauche = new QVBoxLayout;
    gauche->addWidget(c.Source_Liste, 1);
    auto *boutons = new QHBoxLayout;
    boutons->addWidget(c.Source_Ajouter);
    boutons->addWidget(c.Source_Supprimer);
    gauche->addLayout(boutons);

    auto *disposition = new QHBoxLayout(this);
    disposition->addLayout(gauche, 1);
    disposition->addWidget(c.PanelSource, 2);

    // Every type's fields at their defaults, the explanations written.
    afficherPageType(kPageSourceVide);
    // The delays already stand at 10, so resetting them to 10 emits no valueChanged; the
    // explanations need this direct call.
    Source_PHPDelai1Change();
}

void TPageSources::AfficherPremiereSource()
{
    m_editeur->AfficherPremierElement();
}

// Names in list order, duplicates included, so a position in the result is the position of the
// source.
QStringList TPageSources::nomsSources() const
{
    QStringList noms;
    for (const TTitreSource &s : m_listes.SourcesTitrage.elements)
        noms.append(s.Nom);
    return noms;
}

// Used after a save or a deletion. After a creation the adapter emits the same signal itself.
void TPageSources::signalerNoms()
{
    emit sourcesModifiees(nomsSources());
}

// ---------------------------------------------------------------------------
// Handlers

void TPageSources::Source_ListeClick()
{
    m_editeur->listeCliquee();
}

// A call that does not come from a click can arrive while the button is disabled, hence the check.
void TPageSources::Source_AjouterClick()
{
    if (m_champs.Source_Ajouter->isEnabled())
        m_editeur->ajouter();
}

// Reached from the button and from the Delete key. The source leaves the list in memory first, the
// default role is settled, the list is saved and the names are announced; only then is the editor
// told which row went.
void TPageSources::Source_SupprimerClick()
{
    TChampsSource &c = m_champs;
    auto &sources = m_listes.SourcesTitrage.elements;
    const int ligne = c.Source_Liste->currentRow();
    if (!c.Source_Supprimer->isEnabled() || ligne < 0 || ligne >= sources.size())
        return;
    // Nothing has changed yet, so a refusal leaves the source as it was.
    if (!ConfirmerParBoite(window(), TexteEnLignes(Texte(77))))
        return;

    // While the button is disabled, the check above turns away a second request.
    c.Source_Supprimer->setEnabled(false);
    // With A as default, followed by B and C, deleting A makes B the default, while deleting C
    // changes no flag.
    sources.removeAt(ligne);
    // While any source exists, one of them is the default.
    if (!sources.isEmpty()
        && std::none_of(sources.cbegin(), sources.cend(), [](const TTitreSource &s) { return s.Defaut; }))
        sources.first().Defaut = true;
    EnregistrerListe(kListeSourcesTitrage);
    signalerNoms();

    m_editeur->elementSupprime(ligne);
    // Stays disabled once the last source is gone.
    c.Source_Supprimer->setEnabled(!sources.isEmpty());
    if (c.Source_Liste->isVisible() && c.Source_Liste->isEnabled())
        c.Source_Liste->setFocus();
}

// The editor's save step comes back to enregistrerSource through the adapter's valider.
bool TPageSources::Source_ValiderClick()
{
    return m_editeur->valider();
}

// Copies the panel into the edited source and saves the list. The result is false when the edit is
// refused or EnregistrerListe fails, and true when the list is saved or there was nothing to
// store. The checks come before the first write, so a refusal leaves memory untouched.
bool TPageSources::enregistrerSource()
{
    TChampsSource &c = m_champs;
    auto &sources = m_listes.SourcesTitrage.elements;
    // The tag is the index of the source being edited; the list's current row is not consulted
    // here.
    const int index = m_editeur->tag();
    if (!c.Source_Valider->isEnabled() || index < 0 || index >= sources.size())
        return false;
    // Nothing typed since the source was shown or saved: nothing to store.
    if (!m_editeur->modifie())
        return true;

    // Spaces around the name are dropped, so a name made of spaces counts as empty and is refused.
    const QString nom = c.Source_Nom->text().trimmed();
    if (nom.isEmpty()) {
        Avertir(window(), TexteEnLignes(Texte(79)));
        return false;
    }

    // The reference stays valid because nothing below adds or removes a source.
    TTitreSource &source = sources[index];
    // A type box without a selection gives -1, which is stored as type 0.
    const int type = std::clamp(c.Source_Type->currentIndex(), 0, kNombreTypesSource - 1);
    source.Nom = nom;
    source.TypeSource = type;
    // Indexed by type, so the fields have to stand in the order of the sub-pages.
    const QLineEdit *liens[kNombreTypesSource] = {c.Source_Fichier, c.Source_PHPURL, c.Source_ShoutCastURL,
                                                  c.Source_IceCastURL, c.Source_SteamcastURL};
    source.Lien = liens[type]->text().trimmed();
    // A ticked box first takes the role from whichever source had it, which leaves exactly one
    // default.
    if (c.Source_Defaut->isChecked()) {
        for (TTitreSource &autre : sources)
            autre.Defaut = false;
        source.Defaut = true;
    } else {
        source.Defaut = false;
    }
    // What a type does not use is stored at a set value instead of being left over from the former
    // type. A source changed from Icecast to Shoutcast gets "/" as mount, 1 as offset and the
    // default tag.
    switch (type) {
    case 3: {
        source.Montage = c.Source_IceCastMontage->text();
        bool nombre = false;
        // toInt also fails on a number too large for an int, such as 99999999999, and the offset
        // is then stored as 1.
        const int offset = c.Source_IceCastOffset->text().toInt(&nombre);
        // The first byte of the page is 1: nothing below it is a place to
        // start from.
        source.Offset = nombre && offset > 0 ? offset : 1;
        source.Tag = c.Source_IceCastTag->text();
        source.Duree = c.Source_IceCastDelai->value();
        break;
    }
    case 4:
        source.Montage = c.Source_SteamCastMontage->text();
        source.Offset = 1;
        source.Tag.clear();
        source.Duree = c.Source_SteamCastDelai->value();
        break;
    default:
        source.Montage = QStringLiteral("/");
        source.Offset = 1;
        source.Tag = kTagParDefaut;
        // A local file has no delay field and gets 10.
        source.Duree = type == 2 ? c.Source_ShoutCastDelai->value()
            : type == 1          ? c.Source_PHPDelai->value()
                                 : kDelaiParDefaut;
        break;
    }

    // The result is kept for the return value, while the display is updated either way, because
    // memory already holds the new values.
    const bool enregistre = EnregistrerListe(kListeSourcesTitrage);
    // A source that has just become the default has its box locked at once, as remplirChamps does
    // when showing one.
    c.Source_Defaut->setEnabled(!source.Defaut);
    if (QListWidgetItem *ligne = c.Source_Liste->item(index))
        ligne->setText(source.Nom);
    // Another source may have lost the default flag without its text changing, and the delegate
    // reads the sources directly, so the whole list is redrawn.
    c.Source_Liste->viewport()->update();
    signalerNoms();
    return enregistre;
}

// Resets the fields of all types, shown or not, then brings the sub-page forward; the name, the
// type box and the default box are left alone. Texts that really change run their textChanged
// handlers, so address colours and test buttons follow, and marquerModification is called once the
// editor exists. The index is clamped: 9 would show the empty page 5.
void TPageSources::afficherPageType(int page)
{
    TChampsSource &c = m_champs;
    c.Source_IceCastURL->clear();
    c.Source_IceCastOffset->setText(QStringLiteral("1"));
    c.Source_IceCastMontage->setText(QStringLiteral("/"));
    c.Source_IceCastTag->setText(kTagParDefaut);
    c.Source_IceCastDelai->setValue(kDelaiParDefaut);
    c.Source_ShoutCastURL->clear();
    c.Source_ShoutCastDelai->setValue(kDelaiParDefaut);
    c.Source_PHPURL->clear();
    c.Source_PHPDelai->setValue(kDelaiParDefaut);
    c.Source_SteamcastURL->clear();
    c.Source_SteamCastMontage->setText(QStringLiteral("/"));
    c.Source_SteamCastDelai->setValue(kDelaiParDefaut);
    c.Source_Fichier->clear();
    c.ClasseurSelectionSource->setCurrentIndex(std::clamp(page, 0, kPageSourceVide));
}

// Follows a choice in the type box. The box has already changed when this runs, so the type shown
// until now is read from the current sub-page. With a source stored as Icecast, picking Shoutcast
// gives blank Shoutcast fields, and picking Icecast again brings the stored address and mount
// back.
void TPageSources::Source_TypeSelect(int type)
{
    TChampsSource &c = m_champs;
    const int index = m_editeur->tag();
    // Without an edited source there is nothing to give the type to, so the empty sub-page is
    // shown.
    if (!c.Source_Type->isEnabled() || index < 0 || index >= m_listes.SourcesTitrage.elements.size()) {
        c.ClasseurSelectionSource->setCurrentIndex(kPageSourceVide);
        return;
    }
    // The same type picked again changes nothing: its fields are as typed.
    if (type < 0 || type >= kNombreTypesSource || type == c.ClasseurSelectionSource->currentIndex())
        return;

    // Comes before the reload below, whose stored fields it would otherwise wipe.
    afficherPageType(type);
    // Back on the type the source has in memory: its stored fields return.
    if (m_listes.SourcesTitrage.elements.at(index).TypeSource == type)
        m_editeur->AfficherElementListe(true, index);
    // The choice of a type is itself a change to store: without the mark, enregistrerSource would
    // return before writing it.
    m_editeur->marquerModification();
}

// Gives the label the effect of a click on the box, including none at all while the box is
// disabled.
void TPageSources::Source_DefautLabelClick()
{
    if (m_champs.Source_Defaut->isEnabled())
        m_champs.Source_Defaut->toggle();
}

// Applies the rules of the address, mount and tag fields together. textChanged also fires for
// setText, so this runs while the panel is being filled as well as during typing.
void TPageSources::Source_IceCastURLChange()
{
    // The handler rewrites fields that trigger it again.
    if (m_reglesEnCours)
        return;
    // Returns to its former value on leaving the function, so the next change is handled again.
    const QScopedValueRollback enCours(m_reglesEnCours, true);
    TChampsSource &c = m_champs;

    const auto verifier = [](QLineEdit *url, QPushButton *test, bool avecPort) {
        const QString texte = url->text().trimmed();
        const bool valide = texte.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
            && URLValideProtocole(texte, QStringLiteral("http"), avecPort);
        QPalette palette = url->palette();
        palette.setColor(QPalette::Text, valide ? QColor(Qt::blue) : QColor(Qt::red));
        url->setPalette(palette);
        test->setEnabled(valide);
    };
    verifier(c.Source_PHPURL, c.Source_PHPURLTest, false);
    verifier(c.Source_ShoutCastURL, c.Source_ShoutCastURLTest, true);
    verifier(c.Source_IceCastURL, c.Source_IceCastURLTest, true);
    verifier(c.Source_SteamcastURL, c.Source_SteamCastURLTest, true);
    // Has to follow the checks, since it reads the state just given to Source_IceCastURLTest.
    activerTestOffset();

    for (QLineEdit *montage : {c.Source_IceCastMontage, c.Source_SteamCastMontage}) {
        if (!montage->text().startsWith(u'/')) {
            // setText moves the cursor to the end, so its place is kept, one further for the added
            // slash: "live" with the cursor at 2 becomes "/live" with the cursor at 3. An emptied
            // mount becomes "/".
            const int curseur = montage->cursorPosition();
            montage->setText(QLatin1Char('/') + montage->text());
            montage->setCursorPosition(curseur + 1);
        }
    }
    if (c.Source_IceCastTag->text().isEmpty())
        c.Source_IceCastTag->setText(kTagParDefaut);
    // Still null while the constructor builds the page and sets the first defaults.
    if (m_editeur)
        m_editeur->marquerModification();
}

// Reduces the offset to digits that can serve as a starting place. "12a3" becomes "123", "-5"
// becomes "5", and "0" becomes "1". The corrected text triggers this handler again, and for these
// values the second call stops at the first test.
void TPageSources::Source_IceCastOffsetChange()
{
    QLineEdit *offset = m_champs.Source_IceCastOffset;
    const QString texte = offset->text();
    bool nombre = false;
    if (texte.toInt(&nombre) > 0 && nombre)
        return;
    // all_of is true for an empty string, so a text without a single digit also ends as "1".
    QString chiffres;
    for (const QChar ch : texte)
        if (ch >= u'0' && ch <= u'9')
            chiffres.append(ch);
    // "00" is no more a place to start than "0".
    if (std::all_of(chiffres.cbegin(), chiffres.cend(), [](QChar ch) { return ch == u'0'; }))
        chiffres = QStringLiteral("1");
    if (chiffres == texte)
        return;
    const int curseur = offset->cursorPosition();
    offset->setText(chiffres);
    // The cleaned text may be shorter than the old cursor position.
    offset->setCursorPosition(std::min(curseur, int(chiffres.size())));
}

// Sends the Icecast address, mount and tag to the offset test as they stand in the fields, saved
// or not. The source's id goes with them, so that finTestOffset can tell whether the answer still
// concerns the source shown.
void TPageSources::Source_IceCastOffsetTestClick()
{
    TChampsSource &c = m_champs;
    const auto &sources = m_listes.SourcesTitrage.elements;
    const int ligne = c.Source_Liste->currentRow();
    // Either function of the service may be absent: without enCours only the page's own flag
    // counts, and without lancer the click does nothing.
    const bool autreTest = m_testEnCours || (m_testOffset.enCours && m_testOffset.enCours());
    if (!c.Source_IceCastOffsetTest->isEnabled() || autreTest || ligne < 0 || ligne >= sources.size()
        || !m_testOffset.lancer)
        return;

    c.Source_IceCastOffsetTest->setEnabled(false);
    // Raised before lancer is called: an answer given during the call clears it in finTestOffset,
    // and raising it afterwards would leave the button blocked.
    m_testEnCours = true;
    // The page may be gone when the answer arrives; the QPointer is then null and the answer is
    // dropped.
    QPointer<TPageSources> page(this);
    const bool lance = m_testOffset.lancer(c.Source_IceCastURL->text().trimmed(), c.Source_IceCastMontage->text(),
                                           c.Source_IceCastTag->text(), sources.at(ligne).Id,
                                           [page](qint64 idSource, const QString &offset) {
                                               if (page)
                                                   page->finTestOffset(idSource, offset);
                                           });
    // A start that was refused is undone here, without waiting for finTestOffset.
    if (!lance) {
        m_testEnCours = false;
        activerTestOffset();
    }
}

void TPageSources::finTestOffset(qint64 idSource, const QString &offset)
{
    // Cleared first because activerTestOffset reads it, at the end and also through
    // Source_IceCastURLChange.
    m_testEnCours = false;
    const auto &sources = m_listes.SourcesTitrage.elements;
    const int ligne = m_champs.Source_Liste->currentRow();
    // The user may have moved to another source meanwhile: the proposal is
    // for the tested one only, and is stored when the user validates.
    if (ligne >= 0 && ligne < sources.size() && sources.at(ligne).Id == idSource && m_editeur->tag() == ligne) {
        // Marks the source as modified, so that Valider stores the proposed offset instead of
        // returning early as for an unchanged source.
        Source_IceCastURLChange();
        // setText runs Source_IceCastOffsetChange, so the answer is cleaned like typed text; an
        // empty one ends as 1.
        m_champs.Source_IceCastOffset->setText(offset);
    }
    // Whichever source is shown, its button is usable again.
    activerTestOffset();
}

// Called after the address checks, after a refused start and at the end of a test. The button
// needs a valid Icecast address and no test of this page under way.
void TPageSources::activerTestOffset()
{
    // Only this page starts tests, and the core still counts its test as
    // running while the result is being handed over: the page's own flag is
    // what tells whether the button may be used again.
    m_champs.Source_IceCastOffsetTest->setEnabled(m_champs.Source_IceCastURLTest->isEnabled() && !m_testEnCours);
}

// Rewrites the four explanations whichever delay changed, which also serves the translation
// refresh registered in the constructor, when the text itself may be new. With 30 in a box, the
// "%" in text 67 becomes 30.
void TPageSources::Source_PHPDelai1Change()
{
    const TChampsSource &c = m_champs;
    const QString modele = TexteEnLignes(Texte(67));
    const std::pair<QSpinBox *, QLabel *> delais[] = {{c.Source_PHPDelai, c.Source_PHPDelaiInfo},
                                                      {c.Source_ShoutCastDelai, c.Source_ShoutCastDelaiInfo},
                                                      {c.Source_IceCastDelai, c.Source_IceCastDelaiInfo},
                                                      {c.Source_SteamCastDelai, c.Source_SteamCastDelaiInfo}};
    for (const auto &[spin, info] : delais)
        info->setText(RemplacerTout(QStringLiteral("%"), QString::number(spin->value()), modele));
}

void TPageSources::Source_FichierChoisirClick()
{
    QLineEdit *fichier = m_champs.Source_Fichier;
    // The dialog is given the folder of the present file, or an empty path when there is none yet.
    const QString depart = fichier->text().isEmpty() ? QString() : QFileInfo(fichier->text()).absolutePath();
    // Qt's filter form: a label with its pattern in brackets, the filters separated by two
    // semicolons.
    const QString filtre = Texte(659).trimmed() + QStringLiteral(" (*.txt);;") + Texte(660).trimmed()
        + QStringLiteral(" (*)");
    const QString choisi = ChoisirFichierAOuvrir(window(), Texte(658), depart, filtre);
    // An empty result leaves the present path in place.
    if (!choisi.isEmpty())
        fichier->setText(choisi);
}

// Receives the events of the three widgets on which construire installed it: the list, the offset
// field and the default box's caption. Returning true stops an event before the widget sees it.
bool TPageSources::eventFilter(QObject *objet, QEvent *evenement)
{
    const TChampsSource &c = m_champs;
    if (objet == c.Source_Liste && evenement->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent *>(evenement)->key() == Qt::Key_Delete) {
            Source_SupprimerClick();
            // Consumed even when the deletion was refused or cancelled, so the list does not
            // handle the key as well.
            return true;
        }
    } else if (objet == c.Source_IceCastOffset && evenement->type() == QEvent::KeyPress) {
        // Digits and backspace only; control characters (editing shortcuts)
        // pass, and pasted text is cleaned by Source_IceCastOffsetChange.
        const QString texte = static_cast<QKeyEvent *>(evenement)->text();
        // Only the first character is looked at: "7" passes, "a" and "-" are dropped. Keys that
        // carry no text, such as the arrows, pass.
        if (!texte.isEmpty() && texte.front().unicode() >= 32 && (texte.front() < u'0' || texte.front() > u'9'))
            return true;
    } else if (objet == c.Source_DefautLabel && evenement->type() == QEvent::MouseButtonRelease) {
        Source_DefautLabelClick();
        return true;
    }
    return QWidget::eventFilter(objet, evenement);
}

} // namespace ondi
