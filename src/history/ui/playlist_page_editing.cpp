// The playlist page's editing: the check cells, a cell typed in, the merges,
// additions and deletions its menus start.
#include "history/ui/playlist_page.h"

#include "foundation/database.h"
#include "foundation/safe_format.h"
#include "foundation/text_routines.h"
#include "foundation/texts.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/page_widgets.h"
#include "history/history_update.h"
#include "history/playlist_editing.h"
#include "history/ui/isrc_window.h"
#include "history/ui/page_texts.h"
#include "history/ui/playlist_grid.h"

#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>

// Turns what the user does in the playlist grid into stored changes. Typed text enters through
// GrillePlaylistEditorDataToGrid, which normalises it by column and hands artist and title cells
// to editerAlias and editerTitre. A value goes to the database first and to the grid's model
// afterwards, so a write that throws ErreurBase leaves the model on the stored value. Merges,
// deletions and changes to several rows go out as a numbered operation with a list of ids through
// the LancerMaintenancePlaylist callback. Questions come before any write, and part of them are
// skipped when m_reglages.IgnorerAvertissementPlaylist is set.
Q_DECLARE_LOGGING_CATEGORY(lcPlaylist)

namespace ondi {

namespace {

constexpr int kTexteModificationNonEnregistree = 1074; // "La modification n'a pas pu être enregistrée ... :|%s"

// A change the database refused (locked, read-only, full disk): the
// operator hears why, as for the page's other writes. The box comes once
// the cell's editor has closed, so that it never stands over the value
// typed as if it were stored.
void signalerRefus(QWidget *page, const ErreurBase &e)
{
    qCWarning(lcPlaylist).noquote() << "the edit could not be stored:" << e.what();
    // The message is built now, as a string of its own, because the exception no longer exists
    // when the queued call runs.
    const QString texte = FormaterSansErreur(TexteEnLignes(Texte(kTexteModificationNonEnregistree)),
                                             {QString::fromUtf8(e.what())});
    // With page as the context object, Qt drops the queued call if the page is destroyed before
    // the event loop reaches it.
    QMetaObject::invokeMethod(
        page, [page, texte] { SignalerErreur(page, texte); }, Qt::QueuedConnection);
}

// The edits' questions: Yes / No / Cancel, an OK / Cancel warning (true for
// OK) and a Yes / No warning (true for Yes).
int questionOuiNonAnnuler(QWidget *page, const QString &texte)
{
    // The button itself is returned, not a bool, because callers treat No and Cancel differently:
    // No picks the other choice, Cancel gives up.
    return Demander(page, QMessageBox::Question, TexteEnLignes(texte),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

bool avertissementOkAnnuler(QWidget *page, const QString &texte)
{
    return Demander(page, QMessageBox::Warning, TexteEnLignes(texte), QMessageBox::Ok | QMessageBox::Cancel)
        == QMessageBox::Ok;
}

bool confirmerAvertissement(QWidget *page, const QString &texte)
{
    return Demander(page, QMessageBox::Warning, TexteEnLignes(texte), QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

} // namespace

// --- Editing ------------------------------------------------------------------------------------

void TPagePlaylist::BasculerCase(int ligne, int champ)
{
    TModelePlaylist *modele = m_grille->Modele();
    const qint64 id = IdLignePlaylist(kColonneId, ligne);
    // Only the two check columns can be toggled, and a row without a positive id has no stored
    // title to write to.
    if (id <= 0 || (champ != kColonneTraite && champ != kColonneInterpretesPresents))
        return;
    // Empty or non-numeric text converts to 0, so a blank cell counts as unchecked and becomes
    // "1". Anything other than zero, "1" or "2" alike, becomes "0".
    const QString valeur = modele->Valeur(ligne, champ).trimmed().toLongLong() != 0 ? QStringLiteral("0")
                                                                                    : QStringLiteral("1");
    try {
        // Must come before the model is changed: if it throws, the next line is skipped and the
        // cell keeps showing the stored state.
        EnregistrerChampTitre(id, champ, valeur);
        modele->DefinirValeur(ligne, champ, valeur);
    } catch (const ErreurBase &e) {
        signalerRefus(this, e);
    }
}

void TPagePlaylist::GrillePlaylistEditorDataToGrid(int ligne, int champ, const QString &texte)
{
    TModelePlaylist *modele = m_grille->Modele();
    const qint64 id = IdLignePlaylist(kColonneId, ligne);
    const qint64 artisteId = IdLignePlaylist(kColonneArtisteId, ligne);
    if (id <= 0)
        return;
    // An editor closed on the value it opened with changes nothing, not
    // even transmis.
    auto stocker = [&](const QString &valeur) {
        if (valeur == modele->Valeur(ligne, champ))
            return;
        // The grid takes the value only when the write reports true; an exception instead leaves
        // for the catch at the end of the method.
        if (EnregistrerChampTitre(id, champ, valeur))
            modele->DefinirValeur(ligne, champ, valeur);
    };
    try {
        switch (champ) {
        case kColonneArtiste:
            // Called inside the try, as editerTitre is below, so that an ErreurBase they let
            // through also restores the cell and is reported.
            editerAlias(ligne, texte);
            return;
        case kColonneTitre:
            editerTitre(ligne, texte);
            return;
        case kColonneIntroTiming: {
            // The decimal sign of the page's own locale is passed along, since the user types the
            // number in that notation.
            const QString valeur = ValeurIntroTiming(texte, locale().decimalPoint().at(0));
            // Compared as numbers, not as text: "12.50" over a stored "12.5" is no change, so
            // nothing is written and IntroTimingModifie is not called. Empty text converts to 0
            // and so equals a stored "0".
            if (valeur.toDouble() == modele->Valeur(ligne, champ).toDouble())
                return;
            stocker(valeur);
            // The callback is optional, hence the test. A write that throws skips it, so listeners
            // never hear of a value the database refused.
            if (IntroTimingModifie)
                IntroTimingModifie(id, valeur);
            return;
        }
        case kColonneDuree:
        case kColonneGenre:
        case kColonneSupport:
        case kColonneIsrc:
        case kColonneCodeBarre: {
            const TMaskInfos &masque = MasquesColonnes()[champ];
            TValeurSaisie v;
            // Text equal to the mask's blank form means that the user left the cell empty. It is
            // taken as a valid empty value without going through ValeurColonne.
            if (!masque.Vide.isEmpty() && texte == masque.Vide)
                v = {QString(), true};
            else
                v = ValeurColonne(texte, champ, masque, champ == kColonneGenre ? Genres() : Supports());
            // Input that does not fit the column is dropped without a message; neither the
            // database nor the model has been touched yet.
            if (!v.Valide)
                return;
            // A cleared duration is stored as "0", while the other columns of this group store the
            // empty string. The change is made before stocker so that its comparison with the
            // current value sees the final form.
            if (champ == kColonneDuree && v.Valeur.isEmpty())
                v.Valeur = QStringLiteral("0");
            stocker(v.Valeur);
            return;
        }
        case kColonneNom:
        case kColonnePrenom:
            // These two columns belong to the artist, not to the title, so the row needs a
            // positive artist id.
            if (artisteId <= 0 || texte == modele->Valeur(ligne, champ))
                return;
            EnregistrerChampArtiste(artisteId, champ, texte);
            // Addressed by artist id rather than by row, because one artist can have several
            // titles in the grid.
            modele->DefinirValeurArtiste(artisteId, champ, texte);
            return;
        case kColonneRondelle:
        case kColonnePiste: {
            // Going through a number and back gives one plain written form, which is what gets
            // compared and stored.
            stocker(QString::number(ValeurNumero(texte, champ)));
            return;
        }
        default:
            stocker(texte);
        }
    } catch (const ErreurBase &e) {
        // The grid kept the stored value: the cell shows it again.
        modele->DefinirValeur(ligne, champ, modele->Valeur(ligne, champ));
        signalerRefus(this, e);
    }
}

// Decides what a new artist name means: a rename of the artist, a new artist for this one title,
// or a link to or merge with an artist that already has the name. The scope is settled first, then
// the existing names are looked up, then DecisionAlias names the action and the warning to show
// before it.
void TPagePlaylist::editerAlias(int ligne, const QString &texte)
{
    TModelePlaylist *modele = m_grille->Modele();
    const QString nouveau = texte.trimmed();
    const QString ancien = modele->Valeur(ligne, kColonneArtiste);
    const qint64 id = IdLignePlaylist(kColonneId, ligne);
    const qint64 artisteId = IdLignePlaylist(kColonneArtisteId, ligne);
    // An artist cannot be renamed to nothing: blank text, like an unchanged name, ends the edit
    // with the old name kept.
    if (nouveau.isEmpty() || nouveau == ancien || artisteId <= 0)
        return;
    // The number of titles the artist has helps decide the scope. Only when the answer is Demander
    // does the user choose: Yes for this title alone, No for the artist as a whole, Cancel to drop
    // the edit.
    TPorteeAlias portee = PorteeAlias(nouveau, NombreTitresArtiste(artisteId));
    if (portee == TPorteeAlias::Demander) {
        const QString qTitre = GuillemetsPlaylist(modele->Valeur(ligne, kColonneTitre));
        const QString qNouveau = GuillemetsPlaylist(nouveau), qAncien = GuillemetsPlaylist(ancien);
        const int reponse = questionOuiNonAnnuler(
            this,
            FormaterSansErreur(Texte(486), {qTitre, qNouveau, qAncien, qAncien, qAncien, qNouveau, qAncien, qNouveau}));
        if (reponse == QMessageBox::Yes)
            portee = TPorteeAlias::CeTitre;
        else if (reponse == QMessageBox::No)
            portee = TPorteeAlias::Artiste;
        else
            return;
    }
    const qint64 autre = ArtisteNomme(nouveau, artisteId);
    // True when the artist found already has a title of the same name. The lookup runs only if
    // such an artist exists, since otherwise autre is no usable id.
    const bool identique = autre > 0 && TitreDeLArtiste(autre, modele->Valeur(ligne, kColonneTitre), id) > 0;
    const TDecisionAlias decision = DecisionAlias(portee, autre > 0, identique);
    // Warning 273 quotes the title and 272 the new artist name; a decision carries one number, so
    // at most one box appears. Both are asked whatever IgnorerAvertissementPlaylist says, unlike
    // the warning in editerTitre.
    if (decision.Avertissement == 273
        && !avertissementOkAnnuler(
            this, RemplirPlaylist(Texte(273), GuillemetsPlaylist(modele->Valeur(ligne, kColonneTitre)))))
        return;
    if (decision.Avertissement == 272
        && !avertissementOkAnnuler(this, RemplirPlaylist(Texte(272), GuillemetsPlaylist(nouveau))))
        return;
    switch (decision.Action) {
    case TActionAlias::LierAArtiste:
        // Operation 4 gets the title's id, because only this title changes artist; operation 3
        // below gets the artist's id, because the whole artist is merged into autre.
        LancerMaintenancePlaylist(4, {id}, kColonneArtiste, autre, id);
        break;
    case TActionAlias::FusionnerArtiste:
        LancerMaintenancePlaylist(3, {artisteId}, kColonneArtiste, autre, id);
        break;
    case TActionAlias::NouvelArtiste:
        // Suspension and resumption must stay paired. That is why the error is caught right here:
        // if it travelled up to the caller, the Reprendre call would be skipped and the page would
        // stay suspended.
        SuspendrePlaylist(TSuspension::Suspendre);
        try {
            LierTitreANouvelArtiste(id, nouveau);
        } catch (const ErreurBase &e) {
            // The grid read again below shows the artist still stored.
            signalerRefus(this, e);
        }
        SuspendrePlaylist(TSuspension::Reprendre, true, id);
        break;
    case TActionAlias::RenommerArtiste:
        // No local catch is needed, as nothing is suspended: a refusal goes up to
        // GrillePlaylistEditorDataToGrid, which shows the stored name again.
        EnregistrerChampArtiste(artisteId, kColonneArtiste, nouveau);
        modele->DefinirValeurArtiste(artisteId, kColonneArtiste, nouveau);
        if (ActualiserArtistesRapport)
            ActualiserArtistesRapport();
        break;
    }
}

void TPagePlaylist::editerTitre(int ligne, const QString &texte)
{
    TModelePlaylist *modele = m_grille->Modele();
    const QString nouveau = texte.trimmed();
    const qint64 id = IdLignePlaylist(kColonneId, ligne);
    const qint64 artisteId = IdLignePlaylist(kColonneArtisteId, ligne);
    if (nouveau.isEmpty() || nouveau == modele->Valeur(ligne, kColonneTitre))
        return;
    // Looks for a title of that name under the same artist. If there is one, the edit becomes a
    // merge instead of a rename, so that the artist does not end up with the same title twice.
    const qint64 autre = TitreDeLArtiste(artisteId, nouveau, id);
    if (autre > 0) {
        // The setting skips the question only; the merge itself still goes ahead.
        if (!m_reglages.IgnorerAvertissementPlaylist
            && !avertissementOkAnnuler(this, RemplirPlaylist(Texte(273), GuillemetsPlaylist(nouveau))))
            return;
        // The edited title is the one merged and the existing title is the target. The existing id
        // is also passed as the last argument, the row to select, where editerAlias passes the
        // edited title's id.
        LancerMaintenancePlaylist(2, {id}, kColonneTitre, autre, autre);
        return;
    }
    EnregistrerChampTitre(id, kColonneTitre, nouveau);
    modele->DefinirValeur(ligne, kColonneTitre, nouveau);
}

// Guards the menu's bulk operations. Playlist_ViderClick calls confirmerAvertissement directly
// instead, so emptying the playlist is asked about even when warnings are ignored.
bool TPagePlaylist::confirmer(const QString &texte)
{
    return m_reglages.IgnorerAvertissementPlaylist || confirmerAvertissement(this, texte);
}

void TPagePlaylist::MenuPlaylist_Item5Click()
{
    if (m_ferme)
        return;
    TModelePlaylist *modele = m_grille->Modele();
    m_grille->setFocus(); // closes an open cell editor
    // Stays empty when the grid has no rows; otherwise the new title is offered the artist of the
    // current row, or of the first row when none is current.
    std::optional<TNouveauTitre> artiste;
    const QModelIndex courant = m_grille->currentIndex();
    if (modele->rowCount() > 0) {
        const int ligne = courant.isValid() ? courant.row() : 0;
        TNouveauTitre a;
        a.ArtisteId = IdLignePlaylist(kColonneArtisteId, ligne);
        a.Artiste = modele->Valeur(ligne, kColonneArtiste);
        a.Nom = modele->Valeur(ligne, kColonneNom);
        a.Prenom = modele->Valeur(ligne, kColonnePrenom);
        artiste = a;
    }
    TNouveauTitre titre;
    try {
        titre = AjouterTitrePlaylist(artiste, m_recherche->text(), LettresAleatoires);
    } catch (const ErreurBase &e) {
        qCWarning(lcPlaylist).noquote() << "the title could not be added:" << e.what();
        return;
    }
    modele->Ajouter(NouvelleLignePlaylist(titre));
    ActualiserEtatPlaylist();
    // The title cell of the new row, opened so the user types the title.
    const int ligne = modele->LigneDeId(kColonneId, titre.Id);
    if (ligne < 0)
        return;
    m_grille->AllerA(ligne, kColonneTitre);
    m_grille->scrollTo(modele->index(ligne, kColonneTitre));
    m_grille->setFocus();
    m_grille->edit(modele->index(ligne, kColonneTitre));
}

void TPagePlaylist::MenuPlaylist_Item3Click(const QString &item)
{
    if (m_ferme || Suspendue())
        return;
    TModelePlaylist *modele = m_grille->Modele();
    m_grille->setFocus(); // closes an open cell editor
    const QList<int> selection = m_grille->LignesSelectionnees();
    if (selection.isEmpty())
        return;
    const QModelIndex courant = m_grille->currentIndex();
    // The reference row supplies the value or artist the others receive. With rows 2, 5 and 7
    // selected, a current row 5 is the reference; a current row 9 lies outside the selection, so
    // the last entry of the list is used.
    const int reference = courant.isValid() && selection.contains(courant.row()) ? courant.row() : selection.last();
    const int colonne = m_grille->ColonneCliquee();
    const qint64 titreRef = IdLignePlaylist(kColonneId, reference);
    const qint64 artisteRef = IdLignePlaylist(kColonneArtisteId, reference);
    const QString vide = Texte(287);
    const QString ligneVide = QStringLiteral("|");
    auto lancer = [this](int operation, const QList<qint64> &ids, int kind, qint64 cible, qint64 choix) {
        LancerMaintenancePlaylist(operation, ids, kind, cible, choix);
    };

    if (item == QLatin1String("MenuPlaylist_Item12")) {
        // Author and composer are kept per title and the other columns served here per artist, so
        // the ids collected must be of the matching kind.
        const bool titres = colonne == kColonneAuteur || colonne == kColonneCompositeur;
        lancer(10, ListerIdsSelection(titres ? kColonneId : kColonneArtisteId), colonne, 0, 0);
    } else if (item == QLatin1String("MenuPlaylist_Item9") || item == QLatin1String("MenuPlaylist_Item10")) {
        lancer(9, ListerIdsSelection(kColonneArtisteId),
               item == QLatin1String("MenuPlaylist_Item9") ? kColonneNom : kColonnePrenom, 0, 0);
    } else if (item == QLatin1String("MenuPlaylist_Item0")) {
        // Giving titles a common artist makes sense only for two rows or more that do not already
        // share one.
        if (selection.size() < 2 || !SelectionMultiArtistes())
            return;
        if (!confirmer(RemplirPlaylist(Texte(485), GuillemetsPlaylist(modele->Valeur(reference, kColonneArtiste)))))
            return;
        lancer(4, ListerIdsSelection(kColonneId, titreRef), kColonneArtiste, artisteRef, 0);
    } else if (item == QLatin1String("MenuPlaylist_Item1")) {
        if (selection.size() < 2 || titreRef <= 0)
            return;
        QString question;
        // Operation 5 is the general case for a clicked column. The title column switches to
        // operation 2, the merge editerTitre also uses, and then passes the reference title as the
        // row to select.
        int operation = 5;
        qint64 choix = 0;
        if (colonne == kColonneTitre) {
            question = RemplirPlaylist(Texte(452), GuillemetsPlaylist(modele->Valeur(reference, kColonneTitre), vide));
            if (SelectionMultiArtistes())
                question += u'|'
                    + RemplirPlaylist(Texte(453), GuillemetsPlaylist(modele->Valeur(reference, kColonneArtiste), vide));
            operation = 2;
            choix = titreRef;
        } else if (colonne == kColonneTraite || colonne == kColonneInterpretesPresents) {
            question = ligneVide + Texte(modele->Valeur(reference, colonne).trimmed().toLongLong() != 0 ? 477 : 478);
        } else {
            question = ligneVide
                + RemplirPlaylist(Texte(446),
                                  GuillemetsPlaylist(TexteColonne(modele->Valeur(reference, colonne), colonne), vide));
        }
        if (!confirmer(question))
            return;
        lancer(operation, ListerIdsSelection(kColonneId, titreRef), colonne, titreRef, choix);
    } else if (item == QLatin1String("MenuPlaylist_Item2")) {
        // The column is tested first, so a click elsewhere returns without opening the question.
        if (colonne != kColonneDuree || !confirmer(Texte(448)))
            return;
        lancer(6, ListerIdsSelection(kColonneId), kColonneDuree, 0, 0);
    } else if (item == QLatin1String("MenuPlaylist_Item3")) {
        if (!confirmer(Texte(441) + ligneVide + u'|' + Texte(440)))
            return;
        // Operation 7 serves both deletions. The column passed with it tells whether the ids are
        // titles, as here, or artists, as in the next branch, so ids and column must change
        // together.
        lancer(7, ListerIdsSelection(kColonneId), kColonneId, 0, 0);
    } else if (item == QLatin1String("MenuPlaylist_Item4")) {
        if (!confirmer(Texte(442) + ligneVide + u'|' + Texte(440)))
            return;
        lancer(7, ListerIdsSelection(kColonneArtisteId), kColonneArtisteId, 0, 0);
    }
}

void TPagePlaylist::Playlist_ViderClick()
{
    if (m_ferme)
        return;
    const int sauvegarde = questionOuiNonAnnuler(this, QStringLiteral("|") + Texte(260));
    if (sauvegarde == QMessageBox::Cancel)
        return;
    // After a Yes, emptying goes on only if the backup callback is set and returns true. A No goes
    // straight to the final confirmation without a backup.
    if (sauvegarde == QMessageBox::Yes && !(SauvegarderBaseDonnees && SauvegarderBaseDonnees()))
        return;
    if (!confirmerAvertissement(this, QStringLiteral("|") + Texte(450)))
        return;
    m_grille->setFocus(); // closes an open cell editor
    // The page is suspended around the emptying and resumed afterwards. Operation 8 needs no ids,
    // hence the empty list and zero target.
    SuspendrePlaylist(TSuspension::Suspendre);
    LancerMaintenancePlaylist(8, {}, kColonneId, 0, 0);
    SuspendrePlaylist(TSuspension::Reprendre);
}

} // namespace ondi
