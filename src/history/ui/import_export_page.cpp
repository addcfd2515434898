/*
 * Edits the import/export settings live, turns them into one maintenance request, and shows on two
 * pages how that request advances. Each change in a control passes through enregistrer(), which
 * copies the controls into the shared settings and refreshes the two buttons. A click builds a
 * request and hands it to the Lancer callback, which RelierMaintenancePlaylist() points at the
 * worker. The worker's start, progress and end signals then suspend the grid, move the bars and
 * resume the grid, in that order. Dropped files and a freshly imported title take a shorter path:
 * the grid is suspended and resumed at once so that it reads its rows again.
 */
#include "history/ui/import_export_page.h"

#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/files.h"
#include "foundation/safe_format.h"
#include "foundation/texts.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/page_widgets.h"
#include "history/title_file_import.h"
#include "history/ui/page_texts.h"
#include "history/ui/playlist_grid.h"
#include "history/ui/playlist_page.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace ondi {

namespace {

// The grid's property holding the title handed over while a cell was being
// edited, until the editor closes.
constexpr const char *kTitreImporteEnAttente = "titreImporteEnAttente";

// The page's texts.
enum : int {
    kTexteA = 9,
    kTexteLegendePage = 298,
    kTexteHistorique = 302,
    kTexteBaseDonnees = 421,
    kTexteProgression = 762,
    kTexteStop = 763,
    kTexteArreter = 764,
    kTexteTitres = 765,
    kTexteComplet = 766,
    kTextePrets = 767,
    kTexteHistoriqueComplet = 768,
    kTextePeriode = 769,
    kTexteDu = 770,
    kTexteAu = 771,
    kTexteFichier = 772,
    kTexteChoisirFichier = 773,
    kTexteExporter = 774,
    kTexteImporter = 775,
    kTexteOuvrirBase = 776,
    kTexteTousFichiers = 777,
    kTexteBilanDepot = 1011,
};

// The arrow-with-hourglass cursor for the time of a look-up.
class CurseurOccupe
{
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Tying the pair
    // to a scope restores the cursor on an exception too, and forbidding copies keeps a second
    // destructor from popping someone else's cursor.
    CurseurOccupe() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~CurseurOccupe() { QApplication::restoreOverrideCursor(); }
    Q_DISABLE_COPY_MOVE(CurseurOccupe)
};

// Tells whether two paths lead to the same file even when they are spelled differently. An empty
// path on either side never matches.
bool memeFichierCanonique(const QString &a, const QString &b)
{
    const auto canonique = [](const QString &chemin) {
        const QFileInfo info(chemin);
        if (info.exists())
            return info.canonicalFilePath();
        // A file still to be created has no canonical path, so its folder is resolved and the name
        // put back. With an existing folder /x/data and no such file yet, "/x/data/../base.db"
        // becomes "/x/base.db". If the folder does not exist either, the plain absolute path is
        // compared.
        const QString dossier = QFileInfo(info.absolutePath()).canonicalFilePath();
        return dossier.isEmpty() ? info.absoluteFilePath() : dossier + u'/' + info.fileName();
    };
    return !a.isEmpty() && !b.isEmpty() && canonique(a) == canonique(b);
}

// A caption that selects or toggles its control when clicked.
QLabel *etiquetteActive(const QString &texte, QWidget *controle, const std::function<void()> &action)
{
    auto *label = Etiquette(texte, controle);
    class Filtre final : public QObject
    {
    public:
        // The label is the filter's parent, so the filter lives exactly as long as the caption it
        // watches.
        explicit Filtre(std::function<void()> action, QObject *parent)
            : QObject(parent)
            , m_action(std::move(action))
        {
        }

    protected:
        bool eventFilter(QObject *objet, QEvent *evenement) override
        {
            if (evenement->type() == QEvent::MouseButtonRelease)
                m_action();
            // The base class returns false, so the label still receives the release after the
            // action has run.
            return QObject::eventFilter(objet, evenement);
        }

    private:
        std::function<void()> m_action;
    };
    label->installEventFilter(new Filtre(action, label));
    return label;
}

// The drop target of the titles page (DropFile): the grid's viewport while
// the grid is shown, else the page. The program only reads the files, so
// whatever the source offers, the drop is a copy: a move would let the
// file manager delete the operator's files.
class TDepotFichiers final : public QObject
{
public:
    TDepotFichiers(TPagePlaylist &playlist)
        : QObject(&playlist)
        , m_playlist(playlist)
    {
    }

    // Moves the filter and the drop permission from the former target to the new one, so that one
    // widget at a time takes files. A null target just switches dropping off.
    void DefinirCible(QWidget *cible)
    {
        // A scroll area receives its drag and drop events on its viewport, not on its frame, so a
        // filter on the grid itself would not see them.
        QWidget *zone = cible == m_playlist.Grille() ? m_playlist.Grille()->viewport() : cible;
        if (zone == m_cible)
            return;
        if (m_cible) {
            m_cible->removeEventFilter(this);
            m_cible->setAcceptDrops(false);
        }
        m_cible = zone;
        if (m_cible) {
            m_cible->setAcceptDrops(true);
            m_cible->installEventFilter(this);
        }
    }

protected:
    // Returning true ends the event here, before the target's own handlers. Returning false leaves
    // a drag without URLs, or one whose source does not offer a copy, to the target's usual
    // handling.
    bool eventFilter(QObject *objet, QEvent *evenement) override
    {
        switch (evenement->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *glisse = static_cast<QDragMoveEvent *>(evenement);
            if (!glisse->mimeData()->hasUrls() || !(glisse->possibleActions() & Qt::CopyAction))
                return false;
            // The action is set before accept(), because accept() keeps the action chosen here,
            // while acceptProposedAction() would take the source's proposal, possibly a move.
            glisse->setDropAction(Qt::CopyAction);
            glisse->accept();
            return true;
        }
        case QEvent::Drop: {
            auto *depot = static_cast<QDropEvent *>(evenement);
            if (!(depot->possibleActions() & Qt::CopyAction))
                return false;
            QStringList chemins;
            int distants = 0; // only local files are read
            for (const QUrl &url : depot->mimeData()->urls()) {
                if (url.isLocalFile())
                    chemins << url.toLocalFile();
                else
                    ++distants;
            }
            depot->setDropAction(Qt::CopyAction);
            depot->accept();
            DropFileDrop(chemins, distants);
            return true;
        }
        default:
            return QObject::eventFilter(objet, evenement);
        }
    }

private:
    // Records the dropped files, reports the count, then makes the grid read its rows again if a
    // title was created or completed. refusesAvant holds the URLs already set aside because they
    // are not local.
    void DropFileDrop(const QStringList &chemins, int refusesAvant)
    {
        // The inner block ends the busy cursor before the result is announced.
        TBilanDepot bilan;
        {
            const CurseurOccupe attente;
            bilan = EnregistrerFichiersDeposes(chemins);
        }
        // The message counts both kinds of refusal together: one web link among the URLs and one
        // local file refused by the import give 2.
        bilan.Refuses += refusesAvant;
        emit m_playlist.Information(
            FormaterSansErreur(Texte(kTexteBilanDepot), {bilan.Crees, bilan.Completes, bilan.Refuses}));
        // Rows still being read may lack the files' titles: the resume below
        // reads them again.
        if (!bilan.Modifie())
            return;
        // Held by a batch: the pair below only tells its end to read the
        // titles again; the place stays the batch's.
        const bool tenue = m_playlist.Suspendue() && !m_playlist.LectureEnCours();
        TGrillePlaylist *grille = m_playlist.Grille();
        grille->setFocus(); // closes an open cell editor
        // The current row is read only after the focus change, so that the place kept is the one
        // left once the editor has closed. The id is 0 when no row is current or when a batch
        // holds the grid.
        const QModelIndex courant = grille->currentIndex();
        const qint64 id = courant.isValid() && !tenue ? m_playlist.IdLignePlaylist(kColonneId, courant.row()) : 0;
        m_playlist.SuspendrePlaylist(TPagePlaylist::TSuspension::Suspendre);
        m_playlist.SuspendrePlaylist(TPagePlaylist::TSuspension::Reprendre, true, id);
        m_playlist.SelectionnerTitrePlaylist(id);
    }

    TPagePlaylist &m_playlist;
    // A guarded pointer: if the target widget is destroyed first, it turns null and DefinirCible()
    // does not touch a dead widget.
    QPointer<QWidget> m_cible;
};

} // namespace

// The order matters: construire() makes the controls and connects them, then Charger() fills them.
// The callbacks GrilleActive, GrilleALignes and Lancer are still empty at this point, so the code
// run from here has to cope without them.
TPageImportExport::TPageImportExport(TReglagesImportExport &reglages, QWidget *parent)
    : QWidget(parent)
    , m_reglages(reglages)
{
    setObjectName(QStringLiteral("PageImportExport"));
    construire();
    m_legendes.Inscrire(this, [this] { LegenderPage(this, Texte(kTexteLegendePage)); });
    Charger();
}

void TPageImportExport::construire()
{
    m_titres = new QCheckBox;
    m_titres->setObjectName(QStringLiteral("PlaylistIEOption1_Checkbox"));
    m_complet = new QRadioButton;
    m_complet->setObjectName(QStringLiteral("PlaylistIEOption11_Radio"));
    m_prets = new QRadioButton;
    m_prets->setObjectName(QStringLiteral("PlaylistIEOption12_Radio"));
    // Radio buttons under one parent exclude each other by default. The two groups split the four
    // buttons into two independent pairs; without them, choosing a history option would clear the
    // titles option.
    auto *groupeTitres = new QButtonGroup(this);
    groupeTitres->addButton(m_complet);
    groupeTitres->addButton(m_prets);
    m_historique = new QCheckBox;
    m_historique->setObjectName(QStringLiteral("PlaylistIEOption2_Checkbox"));
    m_historiqueComplet = new QRadioButton;
    m_historiqueComplet->setObjectName(QStringLiteral("PlaylistIEOption21_Radio"));
    m_periode = new QRadioButton;
    m_periode->setObjectName(QStringLiteral("PlaylistIEOption22_Radio"));
    auto *groupeHistorique = new QButtonGroup(this);
    groupeHistorique->addButton(m_historiqueComplet);
    groupeHistorique->addButton(m_periode);
    const auto dateEtHeure = [](const QString &nom, QDateEdit *&date, QTimeEdit *&heure) {
        date = new QDateEdit;
        date->setObjectName(nom + QStringLiteral("_Date") + nom.right(1));
        date->setCalendarPopup(true);
        heure = new QTimeEdit;
        heure->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        heure->setObjectName(nom + QStringLiteral("_Heure") + nom.right(1));
    };
    dateEtHeure(QStringLiteral("PlaylistIEOption22_1"), m_date1, m_heure1);
    dateEtHeure(QStringLiteral("PlaylistIEOption22_2"), m_date2, m_heure2);
    m_date1->setObjectName(QStringLiteral("PlaylistIEOption22_Date1"));
    m_heure1->setObjectName(QStringLiteral("PlaylistIEOption22_Heure1"));
    m_date2->setObjectName(QStringLiteral("PlaylistIEOption22_Date2"));
    m_heure2->setObjectName(QStringLiteral("PlaylistIEOption22_Heure2"));
    m_fichier = EditionNommee(QStringLiteral("PlaylistIEFichier"));
    m_choisir = Bouton(QStringLiteral("PlaylistIEFichier_Choisir"), QStringLiteral("..."));
    m_exporter = m_legendes.Legende(Bouton(QStringLiteral("PlaylistIE_Exporter"), QString()), kTexteExporter);
    m_importer = m_legendes.Legende(Bouton(QStringLiteral("PlaylistIE_Importer"), QString()), kTexteImporter);
    m_progression = new QProgressBar;
    m_progression->setObjectName(QStringLiteral("PlaylistIE_Progression"));
    m_legendes.Nom(m_progression, kTexteProgression);
    // The bar, its label and the stop button start hidden and are shown by MontrerProgression()
    // alone.
    m_progression->hide();
    m_libelle = LabelInformation(QStringLiteral("PlaylistIE_ProgressionLabel"));
    m_libelle->hide();
    m_stop = m_legendes.Legende(Bouton(QStringLiteral("PlaylistIE_StopperCalcul"), QString()), kTexteStop);
    m_stop->hide();
    for (const auto &[controle, numero] : {std::pair<QWidget *, int>{m_periode, kTextePeriode},
                                           {m_choisir, kTexteChoisirFichier},
                                           {m_stop, kTexteArreter}}) {
        m_legendes.Bulle(controle, numero);
        m_legendes.Nom(controle, numero);
    }

    // The captions that select or tick their control.
    const auto legende = [this](int texte, QWidget *controle, const std::function<void()> &action) {
        return m_legendes.Legende(etiquetteActive(QString(), controle, action), texte);
    };
    auto *grille = new QGridLayout;
    // The row number advances with the last item placed in each row. Boxes sit in column 0 and
    // radio buttons in column 1; captions run from column 1 or 2 through column 4, which takes the
    // spare width.
    int ligne = 0;
    grille->addWidget(m_titres, ligne, 0);
    grille->addWidget(legende(kTexteTitres, m_titres, [this] { m_titres->toggle(); }), ligne++, 1, 1, 4);
    grille->addWidget(m_complet, ligne, 1);
    grille->addWidget(legende(kTexteComplet, m_complet, [this] { m_complet->click(); }), ligne++, 2, 1, 3);
    grille->addWidget(m_prets, ligne, 1);
    grille->addWidget(legende(kTextePrets, m_prets, [this] { m_prets->click(); }), ligne++, 2, 1, 3);
    grille->addWidget(m_historique, ligne, 0);
    grille->addWidget(legende(kTexteHistorique, m_historique, [this] { m_historique->toggle(); }), ligne++, 1, 1, 4);
    grille->addWidget(m_historiqueComplet, ligne, 1);
    grille->addWidget(legende(kTexteHistoriqueComplet, m_historiqueComplet, [this] { m_historiqueComplet->click(); }),
                      ligne++, 2, 1, 3);
    auto *periode = new QHBoxLayout;
    periode->addWidget(legende(kTexteDu, m_date1, [this] { m_periode->click(); }));
    periode->addWidget(m_date1);
    periode->addWidget(legende(kTexteA, m_heure1, [this] { m_periode->click(); }));
    periode->addWidget(m_heure1);
    periode->addWidget(legende(kTexteAu, m_date2, [this] { m_periode->click(); }));
    periode->addWidget(m_date2);
    periode->addWidget(legende(kTexteA, m_heure2, [this] { m_periode->click(); }));
    periode->addWidget(m_heure2);
    periode->addStretch();
    grille->addWidget(m_periode, ligne, 1);
    grille->addLayout(periode, ligne++, 2, 1, 3);
    grille->setColumnStretch(4, 1);
    m_libelle->setWordWrap(false);
    auto *fichier = new QHBoxLayout;
    QLabel *fichierLabel = m_legendes.Etiquette(kTexteFichier, m_fichier);
    fichier->addWidget(fichierLabel);
    fichier->addWidget(m_fichier, 1);
    fichier->addWidget(m_choisir);
    auto *boutons = new QHBoxLayout;
    boutons->addWidget(m_exporter);
    boutons->addWidget(m_importer);
    boutons->addStretch();
    auto *progression = new QHBoxLayout;
    progression->addWidget(m_libelle);
    progression->addWidget(m_progression, 1);
    progression->addWidget(m_stop);
    auto *disposition = new QVBoxLayout(this);
    disposition->addLayout(grille);
    disposition->addLayout(fichier);
    disposition->addLayout(boutons);
    disposition->addLayout(progression);
    disposition->addStretch();

    // Connected only once all the controls exist, because enregistrer() reads every one of them
    // whichever control changed.
    connect(m_titres, &QCheckBox::toggled, this, [this] { enregistrer(); });
    connect(m_historique, &QCheckBox::toggled, this, [this] { enregistrer(); });
    // Choosing an option ticks its box.
    connect(groupeTitres, &QButtonGroup::buttonClicked, this, [this] { m_titres->setChecked(true); });
    connect(groupeHistorique, &QButtonGroup::buttonClicked, this, [this] { m_historique->setChecked(true); });
    // Watching one button of each pair is enough: they are exclusive, so choosing the other one
    // toggles this one off.
    connect(m_complet, &QRadioButton::toggled, this, [this] { enregistrer(); });
    connect(m_historiqueComplet, &QRadioButton::toggled, this, [this] { enregistrer(); });
    for (QDateEdit *date : {m_date1, m_date2})
        connect(date, &QDateEdit::dateChanged, this, [this, date] { periodeModifiee(date == m_date1); });
    for (QTimeEdit *heure : {m_heure1, m_heure2})
        connect(heure, &QTimeEdit::timeChanged, this, [this, heure] { periodeModifiee(heure == m_heure1); });
    connect(m_fichier, &QLineEdit::textChanged, this, [this] { enregistrer(); });
    connect(m_choisir, &QPushButton::clicked, this, [this] {
        // One field serves the import (a file that exists) and the export
        // (mostly a new one): the save form of the dialog takes both. It asks
        // nothing about an existing file; the export asks before it writes.
        TChoixFichier choix;
        choix.titre = Texte(kTexteOuvrirBase);
        choix.fichier = m_fichier->text();
        choix.filtres = QStringList{Texte(kTexteBaseDonnees) + QStringLiteral(" (*.db)"),
                                    Texte(kTexteTousFichiers) + QStringLiteral(" (*)")};
        choix.confirmerEcrasement = false;
        m_fichier->setText(ChoisirFichierAEnregistrer(this, choix));
    });
    connect(m_exporter, &QPushButton::clicked, this, [this] { PlaylistIE_ExporterClick(false); });
    connect(m_importer, &QPushButton::clicked, this, [this] { PlaylistIE_ExporterClick(true); });
    connect(m_stop, &QPushButton::clicked, this, [this] {
        // Disabled at the first click so that the stop is asked once; CacherProgression() enables
        // it again for the next run.
        m_stop->setEnabled(false);
        emit Arreter();
    });
}

void TPageImportExport::Charger()
{
    // Each setter below emits a change signal. Without this flag the first one would make
    // enregistrer() write all the controls, most of them not loaded yet, over the settings still
    // to be read.
    m_chargement = true;
    m_titres->setChecked(m_reglages.TitresArtistes);
    (m_reglages.TitresComplet ? m_complet : m_prets)->setChecked(true);
    m_historique->setChecked(m_reglages.Historique);
    (m_reglages.HistoriqueComplet ? m_historiqueComplet : m_periode)->setChecked(true);
    const qint64 aujourdhui = DebutJour(MaintenantUnixLocale());
    // A bound of 0 or less counts as unset and is shown as the start of today. If both are unset,
    // start and end show the same moment.
    placerMoment(m_date1, m_heure1, m_reglages.Debut > 0 ? m_reglages.Debut : aujourdhui);
    placerMoment(m_date2, m_heure2, m_reglages.Fin > 0 ? m_reglages.Fin : aujourdhui);
    m_fichier->setText(m_reglages.Fichier);
    m_chargement = false;
    // Saves once now that all the controls agree, which also refreshes the buttons. Defaults
    // filled in above reach the settings here: a Debut of 0 becomes the start of today.
    enregistrer();
}

// Joins a date and a time control into one count in local Unix time, the form used by the settings
// and the requests. placerMoment() goes the other way.
qint64 TPageImportExport::moment(const QDateEdit *date, const QTimeEdit *heure) const
{
    return UnixLocale(QDateTime(date->date(), heure->time()));
}

// Date and time are set one after the other, so a change signal can go out between them with the
// new date and the old time. Callers raise m_chargement around it to keep that mixed moment from
// being acted on.
void TPageImportExport::placerMoment(QDateEdit *date, QTimeEdit *heure, qint64 moment)
{
    const QDateTime dateHeure = DateHeureDepuisUnixLocale(moment);
    date->setDate(dateHeure.date());
    heure->setTime(dateHeure.time());
}

// Runs after the operator changes a date or a time; debut is true when it was on the start side.
void TPageImportExport::periodeModifiee(bool debut)
{
    if (m_chargement)
        return;
    // The start never goes after the end: the other side follows.
    const qint64 a = moment(m_date1, m_heure1);
    const qint64 b = moment(m_date2, m_heure2);
    // The side just edited wins. With an end of 9 June 12:00, moving the start to 10 June 08:00
    // moves the end to 10 June 08:00 as well; moving the end before the start pulls the start back
    // instead. Equal moments are left alone.
    if (a > b) {
        m_chargement = true;
        if (debut)
            placerMoment(m_date2, m_heure2, a);
        else
            placerMoment(m_date1, m_heure1, b);
        m_chargement = false;
    }
    // Editing a date selects the period option. setChecked() does not raise buttonClicked, so the
    // history box has to be ticked here explicitly. If the period was already selected, the box
    // keeps its state.
    if (!m_periode->isChecked()) {
        m_periode->setChecked(true);
        m_historique->setChecked(true);
    }
    enregistrer();
}

// Writes all the settings together from the controls. It does nothing while m_chargement is set,
// so whoever sets that flag must call it afterwards.
void TPageImportExport::enregistrer()
{
    if (m_chargement)
        return;
    m_reglages.TitresArtistes = m_titres->isChecked();
    m_reglages.TitresComplet = m_complet->isChecked();
    m_reglages.Historique = m_historique->isChecked();
    m_reglages.HistoriqueComplet = m_historiqueComplet->isChecked();
    m_reglages.Debut = moment(m_date1, m_heure1);
    m_reglages.Fin = moment(m_date2, m_heure2);
    m_reglages.Fichier = m_fichier->text();
    ActualiserBoutons();
}

void TPageImportExport::ActualiserBoutons()
{
    // A callback that is not set does not hold the buttons back. Both need an unsuspended grid, at
    // least one ticked box and a valid path; the export also needs rows in the grid, while an
    // import can fill an empty one.
    const bool active = !GrilleActive || GrilleActive();
    const bool coche = m_titres->isChecked() || m_historique->isChecked();
    const bool valide = CheminFichierValide(m_fichier->text());
    m_exporter->setEnabled(active && coche && valide && (!GrilleALignes || GrilleALignes()));
    m_importer->setEnabled(active && coche && valide);
}

// Builds the request from the controls, refuses an unsuitable file, asks before an export, then
// hands the request over. Returning early leaves everything as it was.
void TPageImportExport::PlaylistIE_ExporterClick(bool importer)
{
    TRequeteMaintenance requete;
    requete.Operation = importer ? kMaintenanceImport : kMaintenanceExport;
    requete.Colonne = kColonneId;
    requete.Fichier = m_fichier->text();
    // The options are flags joined with a bitwise or: titles and history can both be asked for,
    // and the complete or ready choice counts only while the titles box is ticked.
    requete.Options = m_titres->isChecked() ? (m_complet->isChecked() ? kOptionTitresComplet : kOptionTitresPrets) : 0;
    if (m_historique->isChecked())
        requete.Options |= kOptionHistorique;
    // With the full history selected, both dates keep the request's own defaults, so no period is
    // imposed.
    if (!m_historiqueComplet->isChecked()) {
        requete.DateDebut = moment(m_date1, m_heure1);
        requete.DateFin = moment(m_date2, m_heure2);
    }
    // Compared by canonical path, so another spelling or a link to the program's own database is
    // caught as well. Otherwise one file would be both the source and the destination.
    if (memeFichierCanonique(requete.Fichier, CheminBDD())) {
        SignalerErreur(this, TexteEnLignes(u'|' + Texte(183)));
        return;
    }
    if (!importer) {
        QString question = Texte(291);
        if (requete.Options & kOptionHistorique) {
            TBornesHistorique bornes;
            try {
                // Lives only inside the try block, so the normal cursor is back before the
                // question appears, also when the look-up throws.
                const CurseurOccupe attente;
                bornes = BornesHistorique(QStringLiteral("main"), requete.DateDebut, requete.DateFin);
            } catch (const std::exception &) {
                bornes.Trouve = false;
            }
            if (bornes.Trouve) {
                question = Texte(290) + QStringLiteral("||") + TexteBornesHistorique(bornes) + QStringLiteral("||")
                    + Texte(291);
                // The request takes the bounds shown in the question, so the export covers the
                // range the operator confirmed.
                requete.DateDebut = bornes.DateDebut;
                requete.DateFin = bornes.DateFin;
            } else {
                question.clear();
            }
        }
        if (!question.isEmpty() && !ConfirmerParBoite(this, TexteEnLignes(question)))
            return;
    }
    if (Lancer)
        Lancer(requete);
}

void TPageImportExport::MontrerProgression(int avancement, int total, const QString &libelle)
{
    // The maximum goes first because QProgressBar ignores a value beyond its range. It is kept at
    // 1 or more, as a range of 0 to 0 would show the endless busy animation. An advance of 5 on a
    // total of 3 is shown as 3.
    m_progression->setMaximum(qMax(total, 1));
    m_progression->setValue(qMin(avancement, qMax(total, 1)));
    m_progression->setVisible(total > 0);
    m_libelle->setText(libelle);
    m_libelle->setVisible(total > 0);
    m_stop->setVisible(total > 1);
    // Once disabled, the button stays so for the rest of the run: progress that arrives after a
    // click on stop must not enable it again.
    m_stop->setEnabled(m_stop->isEnabled() && avancement < total);
}

void TPageImportExport::CacherProgression()
{
    m_progression->hide();
    m_libelle->hide();
    m_stop->hide();
    m_stop->setEnabled(true);
    // Runs after the bars are hidden, since the grid may have been suspended or gained rows
    // meanwhile.
    ActualiserBoutons();
}

bool TPageImportExport::ProgressionVisible() const
{
    // isHidden() tells whether the bar itself was hidden. isVisible() would also be false while
    // the page lies behind another tab, although an import is running.
    return !m_progression->isHidden();
}

// --- The wiring ---------------------------------------------------------------------------------

void RelierMaintenancePlaylist(TPagePlaylist &playlist, TPageImportExport &page, TMaintenancePlaylist &maintenance)
{
    // The titles page's own bar and stop button, under its grid.
    auto *pied = new QWidget(&playlist);
    auto *barre = new QProgressBar;
    barre->setObjectName(QStringLiteral("Progression"));
    auto *stop = Bouton(QStringLiteral("Playlist_StopperCalcul"), QString());
    auto *dispositionPied = new QHBoxLayout(pied);
    dispositionPied->setContentsMargins(0, 0, 0, 0);
    dispositionPied->addWidget(barre, 1);
    dispositionPied->addWidget(stop);
    pied->hide();
    TLegendes &legendes = TLegendes::Pour(pied);
    legendes.Nom(barre, kTexteProgression);
    legendes.Legende(stop, kTexteStop);
    legendes.Nom(stop, kTexteArreter);
    legendes.Inscrire(pied);
    if (auto *disposition = qobject_cast<QBoxLayout *>(playlist.layout()))
        disposition->addWidget(pied);
    // Shared by the handlers below, which outlive this function, so a plain local variable would
    // not do. It remembers a click on stop until the batch ends.
    auto arretDemande = std::make_shared<bool>(false);

    // The handlers hold guarded pointers to the pages, as a signal may come after a page is gone.
    // The worker is captured by plain reference, so it must outlive the callbacks that start it.
    QPointer<TPagePlaylist> p(&playlist);
    playlist.LancerMaintenancePlaylist = [&maintenance](int operation, const QList<qint64> &ids, int colonne,
                                                        qint64 cible, qint64 selection) {
        TRequeteMaintenance requete;
        requete.Operation = operation;
        requete.Ids = ids;
        requete.Colonne = colonne;
        requete.IdCible = cible;
        requete.IdSelection = selection;
        maintenance.LancerMaintenancePlaylist(requete);
    };
    // The titles page is the parent and deletes this object, which keeps the raw pointer in the
    // callback valid as long as the page.
    auto *depot = new TDepotFichiers(playlist);
    playlist.DefinirCibleDepot = [depot](QWidget *cible) { depot->DefinirCible(cible); };
    playlist.ActualiserImportExport = [pageP = QPointer<TPageImportExport>(&page)](bool) {
        if (pageP)
            pageP->ActualiserBoutons();
    };
    // A page that no longer exists counts as inactive and without rows, which disables the
    // buttons.
    page.GrilleActive = [p] { return p && !p->Suspendue(); };
    page.GrilleALignes = [p] { return p && p->Grille()->Modele()->rowCount() > 0; };
    page.Lancer = [&maintenance](const TRequeteMaintenance &requete) {
        maintenance.LancerMaintenancePlaylist(requete);
    };
    QObject::connect(&page, &TPageImportExport::Arreter, &maintenance, &TMaintenancePlaylist::Arreter);
    QObject::connect(stop, &QPushButton::clicked, &maintenance, [&maintenance, stop, arretDemande] {
        *arretDemande = true;
        stop->setEnabled(false);
        stop->setToolTip(QString());
        maintenance.Arreter();
    });

    QPointer<TPageImportExport> pageP(&page);
    maintenance.Questions.Erreur = [pageP](const QString &texte) { SignalerErreur(pageP, TexteEnLignes(texte)); };
    maintenance.Questions.OuiNonAnnuler = [pageP](const QString &texte) {
        const auto reponse = Demander(pageP, QMessageBox::Question, TexteEnLignes(texte),
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Three answers in one number: 1 for yes, 0 for no, and -1 for whatever else comes back,
        // Cancel included.
        return reponse == QMessageBox::Yes ? 1 : reponse == QMessageBox::No ? 0 : -1;
    };
    maintenance.Questions.OkAnnuler = [pageP](const QString &texte) {
        return Demander(pageP, QMessageBox::Warning, TexteEnLignes(texte), QMessageBox::Ok | QMessageBox::Cancel)
            == QMessageBox::Ok;
    };

    QObject::connect(&maintenance, &TMaintenancePlaylist::Demarre, &playlist, [p, stop, pied, arretDemande](int) {
        *arretDemande = false;
        stop->setEnabled(false);
        pied->hide();
        // Restored by the handler of Termine. Each start must be followed by one end, or the busy
        // cursor stays.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        if (p)
            p->SuspendrePlaylist(TPagePlaylist::TSuspension::Suspendre);
    });
    QObject::connect(
        &maintenance, &TMaintenancePlaylist::Progression, &playlist,
        [pageP, barre, stop, pied, arretDemande](int operation, int avancement, int total, const QString &libelle) {
            // The import alone reports on the import page; the other operations, the export among
            // them, use the bar under the grid.
            if (operation == kMaintenanceImport) {
                if (pageP)
                    pageP->MontrerProgression(avancement, total, libelle);
                return;
            }
            barre->setMaximum(qMax(total, 1));
            barre->setValue(qMin(avancement, qMax(total, 1)));
            // The stop flag keeps progress sent after the click from enabling the button again.
            // Emptying cannot be stopped at all, and neither can a batch that has reached its
            // total.
            const bool utilisable = operation != kMaintenanceVider && avancement < total && !*arretDemande;
            stop->setEnabled(utilisable);
            stop->setToolTip(utilisable ? Texte(kTexteArreter) : QString());
            stop->setVisible(total > 1);
            pied->setVisible(total > 0);
        });
    // The worker reads the grid's rows again in the grid's own order.
    maintenance.OrdrePlaylist = [p] { return p ? p->OrdrePlaylist() : QString(); };
    QObject::connect(
        &maintenance, &TMaintenancePlaylist::Termine, &playlist,
        [p, pageP, stop, pied, arretDemande, &maintenance](int, qint64 idSelection, bool erreur, bool titresModifies) {
            // The grid resumes first, because CacherProgression() below asks it again whether it
            // is suspended in order to set the import and export buttons.
            if (p)
                p->ReprendreApresMaintenance(titresModifies, maintenance.PrendreLignesPlaylist(), idSelection);
            pied->hide();
            stop->setEnabled(false);
            stop->setToolTip(QString());
            *arretDemande = false;
            if (pageP)
                pageP->CacherProgression();
            QApplication::restoreOverrideCursor();
            // Last, so that the grid, the bars and the cursor are back to normal before the error
            // box is shown.
            if (erreur)
                SignalerErreur(p, TexteEnLignes(u'|' + Texte(185)));
        });
    // The CD button stays hidden while either page shows a batch's progress
    // (connected after the handlers above, so the bars are as they will
    // show): the analysis's import would write titles beside the batch's
    // transaction, and the window would wait on it.
    const auto actualiserCD = [p, pageP, pied] {
        // Tests the hidden flags rather than visibility, so a batch counts even while its page is
        // not the one in front.
        if (p)
            p->AfficherBoutonCD(pied->isHidden() && !(pageP && pageP->ProgressionVisible()));
    };
    QObject::connect(&maintenance, &TMaintenancePlaylist::Demarre, &playlist, actualiserCD);
    QObject::connect(&maintenance, &TMaintenancePlaylist::Progression, &playlist, actualiserCD);
    QObject::connect(&maintenance, &TMaintenancePlaylist::Termine, &playlist, actualiserCD);
}

void AfficherTitreImporte(TPagePlaylist &playlist, qint64 titreId)
{
    TGrillePlaylist *grille = playlist.Grille();
    // A cell being typed in is the operator's: reading the grid now would
    // close its editor and store the half-typed text. The reading waits for
    // the editor to close as the operator closes it (Return stores, Escape
    // cancels); a later title handed over meanwhile is the one shown.
    if (grille->EditionEnCours()) {
        // A title already waiting means the connection below exists. Only its id is replaced then;
        // a second connection would show the title twice.
        const bool attendait = grille->property(kTitreImporteEnAttente).toLongLong() > 0;
        grille->setProperty(kTitreImporteEnAttente, titreId);
        if (!attendait)
            QObject::connect(
                grille->itemDelegate(), &QAbstractItemDelegate::closeEditor, &playlist,
                [p = QPointer(&playlist)] {
                    if (!p)
                        return;
                    // The property is emptied before the call, which may find the next cell's
                    // editor open. The title then counts as a first one again and gets a new
                    // connection, the single-shot one being used up.
                    const qint64 id = p->Grille()->property(kTitreImporteEnAttente).toLongLong();
                    p->Grille()->setProperty(kTitreImporteEnAttente, QVariant());
                    if (id > 0)
                        AfficherTitreImporte(*p, id);
                },
                // After the view has let the editor go (and opened the next
                // cell's, when the operator moved on to it).
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        return;
    }
    grille->setFocus();
    playlist.SuspendrePlaylist(TPagePlaylist::TSuspension::Suspendre);
    // Resuming with the title's id makes the grid read its rows again around that title; the tabs
    // are turned and the title selected only afterwards.
    playlist.SuspendrePlaylist(TPagePlaylist::TSuspension::Reprendre, true, titreId);
    AfficherOnglets(grille);
    playlist.SelectionnerTitrePlaylist(titreId);
}

} // namespace ondi
