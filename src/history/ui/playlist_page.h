// The page "Playlist": every title of the titles database with its artist
// and its declaration data in one grid. A sort queries the database again
// with the whole order; the grid keeps the user's row, selection, column and
// scroll position around every new query, and is suspended (disabled, no
// query) while a batch works on the titles. Suspensions nest. A new query
// runs in the history's reading worker: the grid stays suspended, showing
// its rows as they were, until the worker's rows are swapped in at once.
//
// Main thread only. The page reads and writes the history settings' grid
// layout ("Playlist colonnes") and balloon switch, so the settings save
// finds them up to date.
#pragma once

#include "foundation/ui/caption_table.h"
#include "history/playlist_query.h"

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace ondi {

class TGrillePlaylist;
class TMiseAJourHistorique;
struct TReglagesHistorique;
struct TNouveauTitre;

class TPagePlaylist final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPagePlaylist)

public:
    // The history core must outlive the page: its settings hold the layout,
    // and the titles it records join the grid.
    explicit TPagePlaylist(TMiseAJourHistorique &historique, QWidget *parent = nullptr);
    ~TPagePlaylist() override;

    // --- What later features plug in (each optional) ---
    // The history grid's refresh, after the grid is resumed.
    std::function<void()> ActualiserHistorique;
    // Where dropped files go: the grid while it is shown, else the page.
    std::function<void(QWidget *cible)> DefinirCibleDepot;
    // The states of the import and export buttons.
    std::function<void(bool grilleActive)> ActualiserImportExport;
    // "Analyser un CD Audio..." of the empty page's menu.
    std::function<void()> AnalyserCD;
    // Delete in the grid: clearing everything (the selection covers every
    // row, and more than one), else deleting the selected titles.
    std::function<void()> Vider;
    std::function<void()> SupprimerParTitre;
    // Enter (or Space) on a cell: by default a check column toggles at
    // once and any other opens its editor.
    std::function<void(int ligne, int champ)> EditerCellule;
    // The batch operations on the titles (merges, links), handed to the
    // maintenance worker; logged until it is plugged in.
    std::function<void(int operation, const QList<qint64> &ids, int colonne, qint64 idCible, qint64 idSelection)>
        LancerMaintenancePlaylist;
    // A title's intro timing changed (the counters window shows it).
    std::function<void(qint64 titreId, const QString &introTiming)> IntroTimingModifie;
    // The backup of the whole database before the clearing; false when it
    // failed (nothing is cleared then).
    std::function<bool()> SauvegarderBaseDonnees;
    // The popup's per-artist report of an alias, and the shared titles
    // database's page (their items are disabled without them).
    std::function<void(const QString &alias)> RapportArtiste;
    std::function<void()> ConsulterBaseCommune;
    // An artist was renamed (the per-artist report's list of artists).
    std::function<void()> ActualiserArtistesRapport;
    // The captions of the three declaration pages, named by the balloons.
    std::function<QStringList()> LibellesDeclarations;

    // --- The data ---
    // At start: the saved layout (order, widths, sort ranks), then the one
    // sort that loads the rows.
    void Ouvrir();
    // The take-down: the rows are released and nothing is queried again.
    void Fermer();
    // Sorts by a field in a direction by querying again; a query that fails
    // leaves the grid as it was.
    void TrierPlaylist(int champ, bool descendant);
    // A title recorded by the history, added after the last row without
    // moving the user's place (the next query puts it in its order).
    void AjouterTitre(const TNouveauTitre &titre);

    // --- Suspension and the view ---
    enum class TSuspension { Suspendre, Reprendre };
    // On the last resume: a new query; with titreId, the kept current row
    // becomes that title's row at the kept distance from the top; complete
    // false restores only the scroll position and the sort. The query's
    // rows come from the reading worker: the view is put back once they are
    // in. A suspension while they are read drops that reading (its resume
    // reads again, still bringing the title it was to show), and so does a
    // newer resume: the latest one wins. A resume inside another suspension
    // says the titles were written meanwhile: the last resume reads them
    // after that write, even when a batch brings rows of its own, and shows
    // its title.
    void SuspendrePlaylist(TSuspension operation, bool complete = true, qint64 titreId = 0);
    // Suspended, or waiting for the rows of its new query.
    bool Suspendue() const { return m_suspension > 0 || m_relecture.has_value(); }
    bool LectureEnCours() const { return m_relecture.has_value(); }
    // The resume at the end of a batch: without a change of titles the rows
    // shown stay (unless a title came in meanwhile); otherwise the rows its
    // worker read, swapped in at once, or a new query when there are none
    // or when titles were written beside the batch. Then the batch's title
    // is selected, unless one handed over meanwhile asks to be.
    void ReprendreApresMaintenance(bool titresModifies, std::optional<QList<TLignePlaylist>> lignes,
                                   qint64 titreSelection = 0);
    // The order the grid reads its rows in (what a batch reads them again in).
    const QString &OrdrePlaylist() const { return m_ordre; }
    void MemoriserVuePlaylist();
    void RestaurerVuePlaylist(bool complete);

    // --- The page ---
    void ActualiserEtatPlaylist();
    void FusionnerEntetesPlaylist();
    // The captions, groups and code labels of the language in force.
    void ActualiserLibelles();
    // A text search (colonne -1) or the type-ahead of a typed character in
    // a field's column.
    void RechercherPlaylist(const QString &texte, int colonne);
    // Brings the first row of a title (kColonneId) or of an artist
    // (kColonneArtisteId) into view, turning the pages up to the grid.
    void AtteindreLignePlaylist(int champ, qint64 id);
    // Selects a title's row, keeping the clicked column; while the rows of
    // a new query are read or the grid is held, once they are in.
    void SelectionnerTitrePlaylist(qint64 id);
    // The copy of the selected rows to the clipboard.
    void CopierSelection();
    // The application went idle: a top row waiting for the grid's layout is
    // applied now.
    void TraiterInactiviteApplication();

    // --- Editing ---
    // Stores an edited cell's text by its column's kind; an invalid text
    // or a declined question leaves the cell and the database as they were.
    void GrillePlaylistEditorDataToGrid(int ligne, int champ, const QString &texte);
    // A check column's value flipped and stored at once.
    void BasculerCase(int ligne, int champ);
    // "Ajouter un titre": a new title for the current row's artist (or a
    // new artist on an empty grid), its title cell opened for typing.
    void MenuPlaylist_Item5Click();
    // The popup's batch items, by their control name.
    void MenuPlaylist_Item3Click(const QString &item);
    // Clearing every artist, title and history row.
    void Playlist_ViderClick();
    // "Analyser un CD Audio..." (and Playlist_CD): the ISRC window, then its
    // rows onto the current title ("Copier") or into the titles ("Tout
    // ajouter").
    void MenuPlaylist_Item7Click();
    // The CD button gives way while a batch shows its progress, and the
    // popups' analysis item with it.
    void AfficherBoutonCD(bool visible);

    // --- Reading the grid ---
    qint64 IdLignePlaylist(int champ, int ligne) const;
    QList<qint64> ListerIdsSelection(int champ, qint64 exclu = 0) const;
    bool SelectionMultiArtistes() const;
    QStringList LireLignePlaylist(const QList<int> &champs, int ligne) const;
    // The layout text of the grid as it stands ("Playlist colonnes").
    QString TexteColonnes() const;
    // The fields in the grid's order (hidden ones last).
    QList<int> ChampsEnOrdre() const;

    TGrillePlaylist *Grille() const { return m_grille; }

signals:
    // A line for the window's Infos journal (what a file drop did).
    void Information(const QString &ligne);

private:
    // The kept view (MemoriserVuePlaylist).
    struct TVue
    {
        int DefilementHorizontal = 0;
        int LigneHaut = 0;
        int Ligne = -1;
        int Decalage = 0; // from the top row to the current row
        int ColonneCliquee = kColonneTitre;
        // The selected rows, sorted (after a sort they may lie apart).
        QList<int> Selection;
    };
    // The titles of the kept view, which a sort keeps selected in their
    // new rows.
    struct TVueTitres
    {
        qint64 Courant = 0;
        QList<qint64> Selection;
    };

    void construire();
    void editerAlias(int ligne, const QString &texte);
    void editerTitre(int ligne, const QString &texte);
    // A confirmation of a batch: accepted at once when warnings are off.
    bool confirmer(const QString &texte);
    void relier();
    // The reading of the grid's rows for the last resume, and its end.
    struct TRelecture
    {
        quint64 Numero = 0;
        bool Complete = true;
        qint64 TitreId = 0;
        qint64 TitreSelection = 0;
    };
    void lancerLecture(TRelecture relecture);
    void recevoirLignes(quint64 numero, std::optional<QList<TLignePlaylist>> lignes);
    // The end of the last resume: the rows swapped in (none: no query, or a
    // query that failed when requete), then the view put back.
    void terminerReprise(std::optional<QList<TLignePlaylist>> lignes, bool requete, const TRelecture &relecture);
    // The kept view moved to the new rows of the titles it showed.
    void retrouverTitres(const TVueTitres &titres);
    // The end of a sort: its order kept when its rows came, else put back.
    void finirTri(bool charge);
    void appliquerDisposition();
    void enregistrerDisposition();
    void afficherIndicateurTri();
    void actualiserBoutonRecherche();
    void programmerInactivite();
    void touche(const QString &caractere);
    // A header click while the rows of a sort are read: the grid is held
    // (greyed, no edits), but a newer order is taken.
    bool eventFilter(QObject *objet, QEvent *evenement) override;
    void supprimer();
    bool AnalyseCDPossible() const;
    void menuGrille(const QPoint &point);
    void menuVide(const QPoint &point);
    void surIcone(int champ, int rangee, const QPoint &point);
    void afficherBalloon();

    TMiseAJourHistorique &m_historique;
    TReglagesHistorique &m_reglages;
    TLegendes m_legendes;
    TGrillePlaylist *m_grille = nullptr;
    QLabel *m_vide = nullptr;
    QLineEdit *m_recherche = nullptr;
    QPushButton *m_rechercher = nullptr;
    QCheckBox *m_infobulles = nullptr;
    QCheckBox *m_ignorerAvertissement = nullptr;
    QPushButton *m_ajouter = nullptr;
    QPushButton *m_viderBouton = nullptr;
    QPushButton *m_analyserCD = nullptr;
    QTimer *m_horlogeBalloon = nullptr;

    // The sort rank of each field (by field number): the smaller its
    // absolute value, the earlier the field in the sort; negative when
    // descending.
    QList<int> m_rangs;
    QString m_ordre;
    // What a sort puts back when its query fails.
    struct TTriAnnulable
    {
        QList<int> Rangs;
        QString Ordre;
    };
    std::optional<TTriAnnulable> m_triAnnulable;
    // The titles the user had chosen when a sort was asked, until its rows
    // are in.
    std::optional<TVueTitres> m_triTitres;
    // The header section a click pressed while the rows are read, and where
    // (none when it pressed a border).
    int m_sectionPressee = -1;
    QPoint m_pointPresse;
    int m_suspension = 0;
    // What the last resume of a batch loads (see ReprendreApresMaintenance),
    // and whether a title came in while the grid was suspended.
    std::optional<QList<TLignePlaylist>> m_lignesPretes;
    bool m_sansRequete = false;
    bool m_titreManque = false;
    // The reading in flight (the later resume's wins), and a reading that a
    // new suspension dropped: its resume queries whatever it is told, and
    // still shows and selects the dropped reading's title.
    std::optional<TRelecture> m_relecture;
    std::optional<TRelecture> m_relectureAbandonnee;
    // What the last resume shows and selects, asked while the grid was
    // held (a title handed over during a batch).
    qint64 m_titreAttente = 0;
    qint64 m_selectionAttente = 0;
    quint64 m_numeroLecture = 0;
    bool m_requeteDue = false;
    bool m_rechercheEnCours = false;
    bool m_ferme = false;
    TVue m_vue;
    // A top row waiting for the idle moment (0: none).
    int m_ligneHautAttente = 0;
    bool m_inactivitePrevue = false;
    // The balloon: the field and header row under the mouse, the icon's
    // point, and the field whose balloon was shown last (-1 none, -2 while
    // a column is dragged or sized).
    int m_balloonChamp = -1;
    int m_balloonRangee = 0;
    QPoint m_balloonPoint;
    int m_balloonMontre = -1;
};

} // namespace ondi
