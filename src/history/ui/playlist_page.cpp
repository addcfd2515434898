#include "history/ui/playlist_page.h"

#include "foundation/database.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/page_widgets.h"
#include "foundation/safe_format.h"
#include "foundation/text_routines.h"
#include "foundation/texts.h"
#include "history/history_update.h"
#include "history/playlist_editing.h"
#include "history/ui/isrc_window.h"
#include "history/ui/page_texts.h"
#include "history/ui/playlist_grid.h"
#include "history/ui/search_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcPlaylist, "ondi.history.playlist")

namespace ondi {

namespace {

constexpr int kTexteAnalyserCD = 286;
constexpr int kTexteTitreExiste = 491;            // "Le titre %s existe déjà pour l'artiste %s. ..."
constexpr int kTexteAnalyseNonEnregistree = 1073; // "Les données de l'analyse n'ont pas pu ... :|%s"

// The wait cursor for the time of a search.
class CurseurAttente
{
public:
    CurseurAttente() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CurseurAttente() { QApplication::restoreOverrideCursor(); }
    Q_DISABLE_COPY_MOVE(CurseurAttente)
};

} // namespace

// --- The data -------------------------------------------------------------------------

QList<int> TPagePlaylist::ChampsEnOrdre() const
{
    QList<int> champs;
    const QHeaderView *entete = m_grille->Entete();
    for (int v = 0; v < entete->count(); ++v)
        champs.append(entete->logicalIndex(v));
    return champs;
}

void TPagePlaylist::appliquerDisposition()
{
    const QScreen *ecran = screen() ? screen() : QGuiApplication::primaryScreen();
    const int largeurMax = ecran ? ecran->geometry().width() : 4096;
    TEntetePlaylist *entete = m_grille->Entete();
    const QList<TValeurs> entrees = AnalyserColonnesPlaylist(
        m_reglages.DispositionPlaylist, entete->minimumSectionSize(), qMax(largeurMax, entete->minimumSectionSize()));
    const QSignalBlocker bloqueur(entete);
    for (int position = 0; position < entrees.size(); ++position) {
        const TValeurs &e = entrees[position];
        entete->moveSection(entete->visualIndex(e.Champ), position);
        if (e.Champ <= kDerniereColonneVisiblePlaylist)
            entete->resizeSection(e.Champ, e.Largeur);
        m_rangs[e.Champ] = e.Rang;
    }
    FusionnerEntetesPlaylist();
}

QString TPagePlaylist::TexteColonnes() const
{
    QList<TValeurs> entrees;
    const QHeaderView *entete = m_grille->Entete();
    for (int champ : ChampsEnOrdre())
        entrees.append({champ, m_rangs[champ], entete->isSectionHidden(champ) ? 0 : entete->sectionSize(champ)});
    return TexteColonnesPlaylist(entrees);
}

void TPagePlaylist::enregistrerDisposition()
{
    if (!m_ferme)
        m_reglages.DispositionPlaylist = TexteColonnes();
}

void TPagePlaylist::Ouvrir()
{
    appliquerDisposition();
    QList<TValeurs> entrees;
    for (int champ : ChampsEnOrdre())
        entrees.append({champ, m_rangs[champ], 0});
    const int position = ColonneTriPlaylist(entrees);
    const int champ = position >= 0 ? entrees[position].Champ : kColonneArtiste;
    TrierPlaylist(champ, position >= 0 && entrees[position].Rang < 0);
}

void TPagePlaylist::Fermer()
{
    m_ferme = true;
    if (m_relecture) {
        m_relecture.reset();
        m_historique.LecturePlaylist.Abandonner();
    }
    m_horlogeBalloon->stop();
    m_grille->Modele()->Vider();
}

void TPagePlaylist::TrierPlaylist(int champ, bool descendant)
{
    if (champ < 0 || champ > kDerniereColonneVisiblePlaylist || m_ferme)
        return;
    SuspendrePlaylist(TSuspension::Suspendre);
    if (!m_triTitres) {
        // Read off the rows still shown: a sort over one whose rows are
        // read keeps the titles chosen before both.
        TVueTitres titres;
        titres.Courant = IdLignePlaylist(kColonneId, m_vue.Ligne);
        for (int ligne : std::as_const(m_vue.Selection))
            if (const qint64 id = IdLignePlaylist(kColonneId, ligne); id > 0)
                titres.Selection.append(id);
        m_triTitres = std::move(titres);
    }
    const QList<int> rangsAvant = m_rangs;
    const QString ordreAvant = m_ordre;
    QList<TChampTri> champs;
    for (int c : ChampsEnOrdre())
        champs.append({c, m_rangs[c]});
    const QString ordre = ConstruireOrdrePlaylist(champs, champ, descendant);
    for (const TChampTri &c : champs)
        m_rangs[c.Champ] = c.Rang;
    m_ordre = ordre;

    // The query runs on the resume; when it fails the rows, the order and
    // the ranks stay as they were. A sort that replaces one whose rows are
    // still read goes back to what was shown before both.
    if (!m_triAnnulable)
        m_triAnnulable = TTriAnnulable{rangsAvant, ordreAvant};
    SuspendrePlaylist(TSuspension::Reprendre);
    // A grid still held by an outer suspension keeps the order for its
    // resume.
    if (m_suspension > 0)
        finirTri(true);
}

void TPagePlaylist::finirTri(bool charge)
{
    if (!m_triAnnulable)
        return;
    if (!charge) {
        m_rangs = m_triAnnulable->Rangs;
        m_ordre = m_triAnnulable->Ordre;
    }
    m_triAnnulable.reset();
    afficherIndicateurTri();
    FusionnerEntetesPlaylist();
    if (charge)
        enregistrerDisposition();
}

void TPagePlaylist::afficherIndicateurTri()
{
    int meilleur = -1;
    for (int champ : ChampsEnOrdre())
        if (champ <= kDerniereColonneVisiblePlaylist
            && (meilleur < 0 || std::abs(m_rangs[champ]) < std::abs(m_rangs[meilleur])))
            meilleur = champ;
    if (meilleur < 0)
        return;
    TEntetePlaylist *entete = m_grille->Entete();
    const QSignalBlocker bloqueur(entete);
    entete->setSortIndicator(meilleur, m_rangs[meilleur] < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TPagePlaylist::AjouterTitre(const TNouveauTitre &titre)
{
    // A suspended grid reads every title again when it resumes; rows read
    // before the title was recorded may lack it, so they are read again.
    if (Suspendue())
        m_titreManque = true;
    if (m_relecture && !m_ferme)
        lancerLecture(*m_relecture);
    if (m_ferme || Suspendue() || titre.Id <= 0)
        return;
    TModelePlaylist *modele = m_grille->Modele();
    const bool vide = modele->rowCount() == 0;
    modele->Ajouter(NouvelleLignePlaylist(titre));
    if (vide)
        ActualiserEtatPlaylist();
}

// --- Suspension and the view -------------------------------------------------------------

void TPagePlaylist::SuspendrePlaylist(TSuspension operation, bool complete, qint64 titreId)
{
    if (operation == TSuspension::Suspendre) {
        if (m_relecture) {
            // Its rows would arrive while the grid is held again; the view
            // kept before it still stands, and so does the title it was to
            // show.
            m_relectureAbandonnee = *std::exchange(m_relecture, std::nullopt);
            m_requeteDue = true;
            m_historique.LecturePlaylist.Abandonner();
        } else if (m_suspension == 0) {
            MemoriserVuePlaylist();
            m_grille->setUpdatesEnabled(false);
            m_grille->setEnabled(false);
            // The search box keeps what the operator types during the
            // reading; a search waits for the rows (RechercherPlaylist).
            m_rechercher->setEnabled(false);
            m_ajouter->setEnabled(false);
            m_viderBouton->setEnabled(false);
            if (ActualiserImportExport)
                ActualiserImportExport(false);
        }
        ++m_suspension;
        return;
    }
    if (m_suspension == 0)
        return;
    if (--m_suspension > 0) {
        // Someone wrote titles while another holds the grid (a title file
        // handed over during a batch): the last resume reads them after
        // that write, and shows that title.
        m_titreManque = true;
        if (titreId > 0)
            m_titreAttente = titreId;
        return;
    }
    TRelecture relecture{0, complete, titreId, 0};
    if (m_relectureAbandonnee) {
        if (relecture.TitreId <= 0)
            relecture.TitreId = m_relectureAbandonnee->TitreId;
        relecture.TitreSelection = m_relectureAbandonnee->TitreSelection;
        m_relectureAbandonnee.reset();
    }
    if (m_titreAttente > 0 && titreId <= 0)
        relecture.TitreId = m_titreAttente;
    if (m_selectionAttente > 0)
        relecture.TitreSelection = m_selectionAttente;
    m_titreAttente = 0;
    m_selectionAttente = 0;
    // A batch's rows may have been read before a write beside it.
    if (m_titreManque)
        m_lignesPretes.reset();
    const bool requete = !m_ferme && (m_lignesPretes || !m_sansRequete || m_titreManque || m_requeteDue);
    if (requete && !m_lignesPretes)
        lancerLecture(relecture);
    else
        terminerReprise(requete ? std::exchange(m_lignesPretes, std::nullopt) : std::nullopt, requete, relecture);
}

void TPagePlaylist::lancerLecture(TRelecture relecture)
{
    // Numbered before the start: the previous worker, ending while the new
    // one takes its place, may still hand in rows that are then dropped.
    relecture.Numero = ++m_numeroLecture;
    m_relecture = relecture;
    const QPointer<TPagePlaylist> moi(this);
    const quint64 numero = relecture.Numero;
    const bool lancee = m_historique.LecturePlaylist.Lire(m_ordre, [moi, numero](auto lignes) {
        if (moi)
            moi->recevoirLignes(numero, std::move(lignes));
    });
    if (!lancee && m_relecture && m_relecture->Numero == numero) {
        m_relecture.reset();
        terminerReprise(std::nullopt, true, relecture);
    }
}

void TPagePlaylist::recevoirLignes(quint64 numero, std::optional<QList<TLignePlaylist>> lignes)
{
    if (!m_relecture || m_relecture->Numero != numero || m_ferme)
        return;
    const TRelecture relecture = *std::exchange(m_relecture, std::nullopt);
    terminerReprise(std::move(lignes), true, relecture);
}

void TPagePlaylist::terminerReprise(std::optional<QList<TLignePlaylist>> lignes, bool requete,
                                    const TRelecture &relecture)
{
    const bool charge = !m_ferme && (!requete || lignes);
    const bool remplacees = lignes && !m_ferme;
    if (remplacees) {
        m_grille->Modele()->Remplacer(std::move(*lignes));
        m_titreManque = false;
        m_requeteDue = false;
    }
    finirTri(charge);
    // The rows moved: the titles chosen before the sort stay chosen, where
    // their rows are now, and the current one is brought into view. (Rows
    // that did not come keep the view by row number.)
    if (const auto titres = std::exchange(m_triTitres, std::nullopt); titres && remplacees)
        retrouverTitres(*titres);
    const qint64 titreId = relecture.TitreId;
    const bool complete = relecture.Complete;
    if (titreId > 0) {
        const int ligne = m_grille->Modele()->LigneDeId(kColonneId, titreId);
        if (ligne >= 0) {
            m_vue.Ligne = ligne;
            m_vue.Selection = {ligne};
            m_ligneHautAttente = qMax(0, ligne - m_vue.Decalage);
            m_vue.LigneHaut = m_ligneHautAttente;
        }
    }
    m_grille->setUpdatesEnabled(true);
    RestaurerVuePlaylist(complete);
    ActualiserEtatPlaylist();
    if (ActualiserHistorique)
        ActualiserHistorique();
    if (relecture.TitreSelection > 0)
        SelectionnerTitrePlaylist(relecture.TitreSelection);
}

void TPagePlaylist::retrouverTitres(const TVueTitres &titres)
{
    const TModelePlaylist *modele = m_grille->Modele();
    QHash<qint64, int> lignes;
    lignes.reserve(modele->rowCount());
    for (int ligne = 0; ligne < modele->rowCount(); ++ligne)
        lignes.insert(IdLignePlaylist(kColonneId, ligne), ligne);
    QList<int> selection;
    for (qint64 id : titres.Selection)
        if (const auto trouvee = lignes.constFind(id); trouvee != lignes.cend())
            selection.append(*trouvee);
    std::sort(selection.begin(), selection.end());
    m_vue.Selection = selection;
    const int courant = titres.Courant > 0 ? lignes.value(titres.Courant, -1) : -1;
    if (courant >= 0) {
        m_vue.Ligne = courant;
        m_ligneHautAttente = qMax(0, courant - m_vue.Decalage);
        m_vue.LigneHaut = m_ligneHautAttente;
    }
}

void TPagePlaylist::ReprendreApresMaintenance(bool titresModifies, std::optional<QList<TLignePlaylist>> lignes,
                                              qint64 titreSelection)
{
    if (m_suspension == 0) {
        SelectionnerTitrePlaylist(titreSelection);
        return;
    }
    // A title handed over during the batch was asked for later than the
    // batch's own: it is the one selected.
    if (m_selectionAttente <= 0)
        m_selectionAttente = titreSelection;
    m_lignesPretes = std::move(lignes);
    m_sansRequete = !titresModifies;
    SuspendrePlaylist(TSuspension::Reprendre);
    m_lignesPretes.reset();
    m_sansRequete = false;
}

void TPagePlaylist::MemoriserVuePlaylist()
{
    m_vue.DefilementHorizontal = m_grille->horizontalScrollBar()->value();
    m_vue.LigneHaut = m_grille->LigneHaut();
    const QModelIndex courant = m_grille->currentIndex();
    m_vue.Ligne = courant.isValid() ? courant.row() : -1;
    m_vue.Decalage = m_vue.Ligne >= 0 ? m_vue.Ligne - m_vue.LigneHaut : 0;
    m_vue.ColonneCliquee = m_grille->ColonneCliquee();
    m_vue.Selection = m_grille->LignesSelectionnees();
}

void TPagePlaylist::RestaurerVuePlaylist(bool complete)
{
    TModelePlaylist *modele = m_grille->Modele();
    const int n = modele->rowCount();
    m_grille->MettreAJourGeometrie();
    if (complete && n > 0) {
        QItemSelectionModel *selection = m_grille->selectionModel();
        if (m_vue.Ligne >= 0 && m_vue.Ligne < n)
            selection->setCurrentIndex(modele->index(m_vue.Ligne, m_vue.ColonneCliquee), QItemSelectionModel::NoUpdate);
        if (!m_vue.Selection.isEmpty()) {
            // Rows past the end give way to the last one.
            QList<int> lignes;
            for (int ligne : std::as_const(m_vue.Selection))
                if (ligne < n)
                    lignes.append(ligne);
            if (lignes.isEmpty())
                lignes.append(n - 1);
            m_grille->SelectionnerLignes(lignes);
        }
        m_grille->DefinirColonneCliquee(m_vue.ColonneCliquee);
        const int haut = m_ligneHautAttente > 0 ? m_ligneHautAttente : m_vue.LigneHaut;
        m_grille->DefinirLigneHaut(haut);
        if (m_grille->LigneHaut() == haut)
            m_ligneHautAttente = 0;
        else {
            // The scroll range follows the rows only at the next layout.
            m_ligneHautAttente = haut;
            programmerInactivite();
        }
    }
    m_grille->horizontalScrollBar()->setValue(m_vue.DefilementHorizontal);
    afficherIndicateurTri();
}

void TPagePlaylist::programmerInactivite()
{
    if (m_inactivitePrevue)
        return;
    m_inactivitePrevue = true;
    QTimer::singleShot(0, this, [this] {
        m_inactivitePrevue = false;
        TraiterInactiviteApplication();
    });
}

void TPagePlaylist::TraiterInactiviteApplication()
{
    if (m_ferme || m_ligneHautAttente <= 0 || !m_grille->isVisible())
        return;
    m_grille->MettreAJourGeometrie();
    m_grille->DefinirLigneHaut(m_ligneHautAttente);
    m_ligneHautAttente = 0;
}

// --- The page ----------------------------------------------------------------------------------

void TPagePlaylist::ActualiserEtatPlaylist()
{
    const bool lignes = m_grille->Modele()->rowCount() > 0;
    const bool active = lignes && !Suspendue() && !m_ferme;
    m_grille->setVisible(lignes);
    m_vide->setVisible(!lignes);
    m_grille->setEnabled(active);
    m_recherche->setEnabled(true);
    m_ajouter->setEnabled(!m_ferme);
    m_viderBouton->setEnabled(active);
    if (DefinirCibleDepot)
        DefinirCibleDepot(lignes ? static_cast<QWidget *>(m_grille) : this);
    if (ActualiserImportExport)
        ActualiserImportExport(active);
    actualiserBoutonRecherche();
    FusionnerEntetesPlaylist();
}

void TPagePlaylist::actualiserBoutonRecherche()
{
    m_rechercher->setEnabled(!Suspendue() && !m_rechercheEnCours && m_grille->isEnabled()
                             && !m_recherche->text().trimmed().isEmpty());
}

void TPagePlaylist::FusionnerEntetesPlaylist()
{
    m_grille->Entete()->FusionnerEntetes();
}

void TPagePlaylist::ActualiserLibelles()
{
    m_grille->Modele()->DefinirColonnes(ColonnesPlaylist());
    FusionnerEntetesPlaylist();
    m_grille->viewport()->update();
}

void TPagePlaylist::RechercherPlaylist(const QString &texte, int colonne)
{
    if (m_rechercheEnCours || m_ferme)
        return;
    TModelePlaylist *modele = m_grille->Modele();
    const int n = modele->rowCount();
    if (n == 0 || Suspendue())
        return;
    const QModelIndex courant = m_grille->currentIndex();
    const int depart = courant.isValid() ? courant.row() : 0;
    m_rechercheEnCours = true;
    actualiserBoutonRecherche();
    std::optional<TTrouvaille> trouvaille;
    if (colonne < 0) {
        if (!AiguilleRecherche(texte).isEmpty()) {
            const CurseurAttente attente;
            MemoriserVuePlaylist();
            // The columns from the left up to the first hidden one.
            QList<int> colonnes;
            for (int champ : ChampsEnOrdre()) {
                if (m_grille->Entete()->isSectionHidden(champ))
                    break;
                colonnes.append(champ);
            }
            const auto trouve = ondi::RechercherPlaylist(modele->Lignes(), colonnes, depart, texte);
            if (trouve)
                trouvaille = TTrouvaille{trouve->Ligne, colonnes[trouve->Colonne]};
            else
                RestaurerVuePlaylist(true);
        }
    } else if (colonne <= kDerniereColonneVisiblePlaylist) {
        MemoriserVuePlaylist();
        if (const auto ligne = RechercherFrappePlaylist(modele->Lignes(), colonne, depart, texte))
            trouvaille = TTrouvaille{*ligne, colonne};
    }
    if (trouvaille) {
        const int decalage = courant.isValid() ? courant.row() - m_grille->LigneHaut() : 0;
        m_grille->AllerA(trouvaille->Ligne, trouvaille->Colonne);
        m_grille->DefinirLigneHaut(trouvaille->Ligne - qMax(0, decalage));
        m_grille->scrollTo(modele->index(trouvaille->Ligne, trouvaille->Colonne));
        m_grille->setFocus();
    }
    m_rechercheEnCours = false;
    actualiserBoutonRecherche();
}

void TPagePlaylist::touche(const QString &caractere)
{
    RechercherPlaylist(caractere, m_grille->ColonneCliquee());
}

bool TPagePlaylist::eventFilter(QObject *objet, QEvent *evenement)
{
    TEntetePlaylist *entete = m_grille->Entete();
    const QEvent::Type type = evenement->type();
    if (objet != entete->viewport() || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease))
        return QWidget::eventFilter(objet, evenement);
    // Only the grid's own reading: a batch reads its rows in the order it
    // was started with.
    if (!m_relecture || m_suspension > 0 || m_ferme) {
        m_sectionPressee = -1;
        return QWidget::eventFilter(objet, evenement);
    }
    const auto *souris = static_cast<QMouseEvent *>(evenement);
    if (souris->button() != Qt::LeftButton)
        return true;
    const QPoint point = souris->position().toPoint();
    const int section = entete->logicalIndexAt(point);
    if (type == QEvent::MouseButtonPress) {
        // A press on a border starts a resize, never a sort.
        m_sectionPressee = entete->SurBordure(point) ? -1 : section;
        m_pointPresse = point;
        return true;
    }
    if (section < 0 || section > kDerniereColonneVisiblePlaylist || section != std::exchange(m_sectionPressee, -1)
        || (point - m_pointPresse).manhattanLength() >= QApplication::startDragDistance())
        return true;
    // As the header does when it takes clicks: the sorted column flips its
    // direction, another one starts ascending. The sort follows the arrow.
    const bool descendant = entete->sortIndicatorSection() == section
        && entete->sortIndicatorOrder() == Qt::AscendingOrder;
    entete->setSortIndicator(section, descendant ? Qt::DescendingOrder : Qt::AscendingOrder);
    return true;
}

void TPagePlaylist::AtteindreLignePlaylist(int champ, qint64 id)
{
    TModelePlaylist *modele = m_grille->Modele();
    if (Suspendue() || m_ferme || modele->rowCount() == 0)
        return;
    const int ligne = modele->LigneDeId(champ, id);
    if (ligne < 0)
        return;
    AfficherOnglets(m_grille);
    m_grille->AllerA(ligne, champ == kColonneId ? kColonneTitre : kColonneArtiste);
    m_grille->scrollTo(modele->index(ligne, champ == kColonneId ? kColonneTitre : kColonneArtiste));
    m_grille->setFocus();
}

void TPagePlaylist::SelectionnerTitrePlaylist(qint64 id)
{
    TModelePlaylist *modele = m_grille->Modele();
    if (id > 0 && m_relecture) {
        m_relecture->TitreSelection = id;
        return;
    }
    // Held by a batch: the rows shown may not hold the title yet.
    if (id > 0 && m_suspension > 0 && !m_ferme) {
        m_selectionAttente = id;
        return;
    }
    // The grid shown on its page, even when another page is in front (a
    // long batch's end finds the operator elsewhere).
    if (id <= 0 || m_ferme || m_grille->isHidden() || modele->rowCount() == 0)
        return;
    const int ligne = modele->LigneDeId(kColonneId, id);
    if (ligne < 0)
        return;
    const int cliquee = m_grille->ColonneCliquee();
    m_grille->AllerA(ligne, cliquee);
    m_grille->scrollTo(modele->index(ligne, cliquee));
}

void TPagePlaylist::CopierSelection()
{
    const QString texte = TextePressePapiersPlaylist(m_grille->Modele()->Lignes(), m_grille->LignesSelectionnees());
    if (!texte.isEmpty())
        QGuiApplication::clipboard()->setText(texte);
}

void TPagePlaylist::supprimer()
{
    const int n = m_grille->Modele()->rowCount();
    const qsizetype choisies = m_grille->LignesSelectionnees().size();
    if (choisies == 0)
        return;
    // Every row, not the first and the last of a selection with gaps.
    if (choisies == n && n > 1) {
        if (Vider)
            Vider();
    } else if (SupprimerParTitre) {
        SupprimerParTitre();
    }
}

void TPagePlaylist::menuGrille(const QPoint &point)
{
    TModelePlaylist *modele = m_grille->Modele();
    const QModelIndex clic = m_grille->indexAt(point);
    const QList<int> selection = m_grille->LignesSelectionnees();
    if (!clic.isValid() || !selection.contains(clic.row()))
        return;
    m_grille->DefinirColonneCliquee(clic.column());
    const QModelIndex courant = m_grille->currentIndex();
    const int reference = courant.isValid() && selection.contains(courant.row()) ? courant.row() : clic.row();
    TContextePopupPlaylist contexte;
    contexte.Colonne = clic.column();
    contexte.LignesSelectionnees = int(selection.size());
    contexte.MultiArtistes = SelectionMultiArtistes();
    contexte.AliasReference = modele->Valeur(reference, kColonneArtiste);
    contexte.ValeurReference = modele->Valeur(reference, clic.column());
    contexte.TexteReference = TexteColonne(contexte.ValeurReference, clic.column());
    contexte.AliasCourant = modele->Valeur(courant.isValid() ? courant.row() : reference, kColonneArtiste);
    contexte.LegendeNom = modele->headerData(kColonneNom, Qt::Horizontal).toString();
    contexte.LegendePrenom = modele->headerData(kColonnePrenom, Qt::Horizontal).toString();

    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenu_Playlist"));
    for (const TElementPopupPlaylist &e : ElementsPopupPlaylist(contexte)) {
        QAction *action = menu.addAction(e.Legende);
        action->setObjectName(e.Nom);
        action->setVisible(e.Visible);
        const QString nom = e.Nom;
        if (nom == QLatin1String("MenuPlaylist_Item6")) {
            action->setShortcut(QKeySequence::Copy);
            connect(action, &QAction::triggered, this, &TPagePlaylist::CopierSelection);
        } else if (nom == QLatin1String("MenuPlaylist_Item5")) {
            connect(action, &QAction::triggered, this, &TPagePlaylist::MenuPlaylist_Item5Click);
        } else if (nom == QLatin1String("MenuPlaylist_Item7")) {
            action->setEnabled(AnalyseCDPossible());
            connect(action, &QAction::triggered, this, [this] { AnalyserCD(); });
        } else if (nom == QLatin1String("MenuPlaylist_Item8")) {
            action->setEnabled(bool(RapportArtiste));
            connect(action, &QAction::triggered, this,
                    [this, alias = contexte.AliasCourant] { RapportArtiste(alias); });
        } else if (nom == QLatin1String("MenuPlaylist_Item11")) {
            action->setEnabled(bool(ConsulterBaseCommune));
            connect(action, &QAction::triggered, this, [this] { ConsulterBaseCommune(); });
        } else {
            connect(action, &QAction::triggered, this, [this, nom] { MenuPlaylist_Item3Click(nom); });
        }
    }
    menu.exec(m_grille->viewport()->mapToGlobal(point));
}

void TPagePlaylist::menuVide(const QPoint &point)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupPlaylistVide"));
    QAction *analyser = menu.addAction(Texte(kTexteAnalyserCD), this, [this] {
        if (AnalyserCD)
            AnalyserCD();
    });
    analyser->setEnabled(AnalyseCDPossible());
    menu.exec(m_vide->mapToGlobal(point));
}

// --- Reading the grid ---------------------------------------------------------------------------

qint64 TPagePlaylist::IdLignePlaylist(int champ, int ligne) const
{
    return ondi::IdLignePlaylist(m_grille->Modele()->Lignes(), champ, ligne);
}

QList<qint64> TPagePlaylist::ListerIdsSelection(int champ, qint64 exclu) const
{
    return ondi::ListerIdsSelection(m_grille->Modele()->Lignes(), m_grille->LignesSelectionnees(), champ, exclu);
}

bool TPagePlaylist::SelectionMultiArtistes() const
{
    return ondi::SelectionMultiArtistes(m_grille->Modele()->Lignes(), m_grille->LignesSelectionnees());
}

QStringList TPagePlaylist::LireLignePlaylist(const QList<int> &champs, int ligne) const
{
    return ondi::LireLignePlaylist(m_grille->Modele()->Lignes(), champs, ligne);
}

// --- The CD and folder analysis ---------------------------------------------------------------

void TPagePlaylist::AfficherBoutonCD(bool visible)
{
    m_analyserCD->setVisible(visible);
}

bool TPagePlaylist::AnalyseCDPossible() const
{
    // The popups follow the button: no analysis beside a running batch.
    return bool(AnalyserCD) && !m_analyserCD->isHidden();
}

void TPagePlaylist::MenuPlaylist_Item7Click()
{
    TFicheISRC *fiche = TFicheISRC::Instance();
    if (!fiche)
        return;
    const int resultat = fiche->Afficher();
    const QModelIndex courant = m_grille->currentIndex();
    const int ligne = courant.isValid() ? courant.row() : -1;
    const qint64 titreCourant = ligne >= 0 ? IdLignePlaylist(kColonneId, ligne) : 0;
    const int choisie = fiche->LigneSelectionnee();
    const bool copier = resultat == TFicheISRC::kResultatCopier && choisie >= 0 && choisie < fiche->Lignes().size()
        && ligne >= 0 && titreCourant != 0;
    std::optional<TResultatCopieISRC> copie;
    int ajoutes = 0;
    try {
        // The window's settings go with what it brought, in one
        // transaction: a crash before the next whole save keeps them too.
        Transaction transaction;
        EcrireReglagesFicheISRC(fiche->Reglages());
        if (copier) {
            // The stored values, not their display (a length in seconds).
            auto valeur = [this, ligne](int champ) { return m_grille->Modele()->Valeur(ligne, champ); };
            TTitreCourantISRC c;
            c.TitreId = titreCourant;
            c.ArtisteId = valeur(kColonneArtisteId).toLongLong();
            c.Artiste = valeur(kColonneArtiste);
            c.Titre = valeur(kColonneTitre);
            c.Duree = valeur(kColonneDuree).toInt();
            c.Piste = valeur(kColonnePiste).toInt();
            c.ISRC = valeur(kColonneIsrc);
            c.Reference = valeur(kColonneReferenceCommerciale);
            c.Auteur = valeur(kColonneAuteur);
            c.Compositeur = valeur(kColonneCompositeur);
            copie = CopierLigneISRC(fiche->Lignes()[choisie], c);
        } else if (resultat == TFicheISRC::kResultatToutAjouter) {
            ajoutes = AjouterLignesISRC(fiche->Lignes());
        }
        if (!transaction.valider())
            throw ErreurBase(QStringLiteral("the transaction was not stored"));
    } catch (const ErreurBase &e) {
        // The window keeps its rows, so the operator can add them again once
        // the database takes writes; its settings go with the next save.
        qCWarning(lcPlaylist).noquote() << "the analysed titles and the window's settings could not be stored:"
                                        << e.what();
        SignalerErreur(
            this, FormaterSansErreur(TexteEnLignes(Texte(kTexteAnalyseNonEnregistree)), {QString::fromUtf8(e.what())}));
        return;
    }

    // Committed: the box and the new query no longer hold the database.
    auto recharger = [this, titreCourant] {
        SuspendrePlaylist(TSuspension::Suspendre);
        SuspendrePlaylist(TSuspension::Reprendre, true, titreCourant);
    };
    if (ajoutes > 0) {
        recharger();
    } else if (copie && copie->Existe) {
        QApplication::clipboard()->setText(copie->PressePapiers);
        Informer(this,
                 FormaterSansErreur(TexteEnLignes(Texte(kTexteTitreExiste)),
                                    {u'"' + copie->Valeurs.Titre + u'"', u'"' + copie->Valeurs.Artiste + u'"'}));
    } else if (copie && copie->ArtisteChange) {
        recharger();
    } else if (copie) {
        const TTitreCourantISRC &n = copie->Valeurs;
        m_grille->Modele()->DefinirValeur(ligne, kColonneTitre, n.Titre);
        m_grille->Modele()->DefinirValeur(ligne, kColonneDuree, QString::number(n.Duree));
        m_grille->Modele()->DefinirValeur(ligne, kColonnePiste, QString::number(n.Piste));
        m_grille->Modele()->DefinirValeur(ligne, kColonneIsrc, n.ISRC);
        m_grille->Modele()->DefinirValeur(ligne, kColonneReferenceCommerciale, n.Reference);
        m_grille->Modele()->DefinirValeur(ligne, kColonneAuteur, n.Auteur);
        m_grille->Modele()->DefinirValeur(ligne, kColonneCompositeur, n.Compositeur);
    }
}

} // namespace ondi
