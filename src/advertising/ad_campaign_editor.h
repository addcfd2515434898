// The campaigns and advertisers editor without its widgets: which campaign
// and advertiser are shown, the values the editor holds for them, which of
// Add, Rename and Delete apply to the typed names, and the deferred saves
// (5 s after the last edit, the advertisers' always before the campaigns').
// The page shows this state and hands every user action to it; the list
// saves read the editor values from here.
#pragma once

#include "advertising/ad_lists.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

namespace ondi {

// A one-shot timer the editor restarts; the program's is a QTimer, a test's
// runs on a clock of its own.
class TMinuterieUnique
{
public:
    virtual ~TMinuterieUnique() = default;
    virtual void Relancer(int ms) = 0; // stops, then starts again
    virtual void Arreter() = 0;
    virtual bool Active() const = 0;
    // Runs when the time is up (the timer is then still active, as the
    // handlers expect: they stop it themselves).
    std::function<void()> Expiree;
};

class TMinuterieQt final : public TMinuterieUnique
{
public:
    TMinuterieQt();
    void Relancer(int ms) override;
    void Arreter() override;
    bool Active() const override { return m_actif; }

private:
    QTimer m_timer;
    bool m_actif = false;
};

// The colour a campaign is drawn in (ListeCampagnesDrawItem).
enum class CouleurCampagne { Bleu, Rouge, Vert, Gris };
// nullptr: an item without campaign. Red outside its period, else green
// when active and gray when suspended.
CouleurCampagne CouleurDeCampagne(const TCampagne *campagne, qint64 maintenant);

// The first item whose text equals the typed text, ignoring case, the
// blanks around it and how many blanks stand between its words, from
// premier on; -1 when none.
int IndexCorrespondance(const QStringList &noms, const QString &texte, int premier = 0);

// What the campaign editor (group 2) shows.
struct TValeursCampagne
{
    QString Repertoire;
    bool RepertoireManquant = false; // the stored folder does not exist (kept as it is)
    int Jours = 0;                   // bit 0 Monday
    int Heures = 0;                  // bit h: hour h
    int Quantite = 0;                // 0..200
    int Degre = 0;                   // -50..50
    qint64 Debut = 0;
    qint64 Fin = 0;
    bool Suspendre = false;
    QString Commentaire;
};

// What the advertiser editor (group 3) shows.
struct TValeursAnnonceur
{
    QString Login;
    QString Passe;
    bool Suspendre = false;
    QString Commentaire;
};

class TEditeurCampagnes final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TEditeurCampagnes)

public:
    static constexpr int kDelaiSauvegardeMs = 5000;
    static constexpr int kQuantiteMax = 200;
    static constexpr int kDegreMin = -50;
    static constexpr int kDegreMax = 50;
    static constexpr int kLongueurMaxIdentifiant = 255;

    // The lists must outlive the editor. Without timers given, QTimers.
    explicit TEditeurCampagnes(TListesPublicites &listes, std::unique_ptr<TMinuterieUnique> minuterieCampagnes = {},
                               std::unique_ptr<TMinuterieUnique> minuterieAnnonceurs = {});
    ~TEditeurCampagnes() override;

    // --- What the editor asks of the rest of the program (each optional) ---
    std::function<qint64()> Maintenant;          // local Unix seconds
    std::function<bool()> HorlogeActive;         // the main clock runs: edits are saved
    std::function<QString()> DossierDestination; // DossierDestinationPublicites
    std::function<bool(const QString &)> DossierExiste;
    // The Yes/No question before a deletion; without it, nothing is deleted.
    std::function<bool(const QString &)> Confirmer;
    // DemanderRecalculPublicites of the planner.
    std::function<void(qint64, qint64, int, int)> DemanderRecalculPublicites;

    // The start-up state: the pickers at now, the folder at the ad tool's
    // default folder (DossierPublicitesParDefaut); then the first campaign
    // shown, if any.
    void Initialiser();

    // --- State ---------------------------------------------------------------
    TListesPublicites &Listes() { return m_listes; }
    QStringList NomsCampagnes() const;
    // Item 0 is LibelleAutopromotion().
    QStringList NomsAnnonceurs() const;
    QString TexteCampagne;       // the combo's text
    QString TexteAnnonceur;      // the combo's text
    int IndexCampagne = -1;      // ListeCampagnes.Tag
    int IndexAnnonceur = 0;      // ListeAnnonceurs.Tag
    TValeursCampagne Campagne;   // group 2
    TValeursAnnonceur Annonceur; // group 3
    bool EditeurCampagneActif = false;
    bool ListeAnnonceursActive = false;
    bool EditeurAnnonceurActif = false;
    bool QuantiteActive = false;
    bool AjouterCampagneActif = false;
    bool RenommerCampagneActif = false;
    bool SupprimerCampagneActif = false;
    bool AjouterAnnonceurActif = false;
    bool RenommerAnnonceurActif = false;
    bool SupprimerAnnonceurActif = false;
    // The name of the campaign chosen (picked in the list, typed and left,
    // added, renamed or shown by the program): "Renommer" renames it, and
    // the editor goes back to it once the text typed names no campaign. A
    // name typed through another one's ("Info" on the way to "Info matin")
    // shows that campaign only while the text names it.
    QString CampagneChoisie;
    // The same for the advertiser shown with the campaign (its name; the
    // self-promotion's caption for none), which is also chosen once the
    // campaign is stored with it.
    QString AnnonceurChoisi;

    TMinuterieUnique &HorlogeSauvegardeCampagnes() { return *m_horlogeCampagnes; }
    TMinuterieUnique &HorlogeSauvegardeAnnonceurs() { return *m_horlogeAnnonceurs; }

    // --- Campaigns ---------------------------------------------------------------
    // choisi: the item picked in the list (or shown from elsewhere), the
    // match when its name is the text; -1 when the text was typed.
    void ListeCampagnesChange(const QString &texte, int choisi = -1);
    // The operator left the combo: the campaign its text names, if any, is
    // the chosen one.
    void ConfirmerCampagneSaisie();
    void AfficherCampagne(int index, bool definirTexte);
    void PubCampagnes_AjouterClick();
    void PubCampagnes_RenommerClick();
    // Asks STRING587 first.
    void PubCampagnes_SupprimerClick();
    // An edit of the campaign (folder, days, hours, quantity, degree,
    // suspend box, comment): the save follows 5 s after the last one.
    void ModifierCampagne(const TValeursCampagne &valeurs);
    // The folder the operator chose (the only way a missing folder is
    // replaced).
    void ChoisirRepertoire(const QString &dossier);
    // A period picker changed: the start (debut true) or the end moment;
    // when the end falls before the start, the other pair follows it.
    void PubCampagnesPeriode_DebutJourChange(bool debut, qint64 moment);

    // --- Advertisers ---------------------------------------------------------------
    // choisi as for ListeCampagnesChange.
    void ListeAnnonceursChange(const QString &texte, int choisi = -1);
    // The operator left the combo: the advertiser its text names, if any,
    // is the chosen one.
    void ConfirmerAnnonceurSaisie();
    void AfficherAnnonceur(int index, bool definirTexte);
    void PubCampagnesAnnonceurs_AjouterClick();
    void PubCampagnesAnnonceurs_RenommerClick();
    // Asks STRING588 first.
    void PubCampagnesAnnonceurs_SupprimerClick();
    void PubCampagnesAnnonceurs_CommentaireChange(const TValeursAnnonceur &valeurs);

    // Groups 2 (campaign) and 3 (advertiser): disabled, emptied on request
    // (the campaign's folder then goes back to the ad tool's default one);
    // group 2 takes group 3 with it. The advertiser list and its buttons
    // stay usable only while a campaign is shown under its name.
    void DesactiverEditeur(int groupe, bool effacer);

    // --- Saves ----------------------------------------------------------------------
    void HorlogeSauvegardeCampagnesTimer();
    void HorlogeSauvegardeAnnonceursTimer();
    // The pending saves, advertisers first (the settings save, the end).
    void SauvegarderSiEnAttente();

signals:
    // The state changed: the page shows it again.
    void Actualiser();
    // A campaign (annonceur false) or an advertiser was renamed.
    void Renomme(bool annonceur, qint64 id, const QString &nom);

private:
    void restartCampagnes();
    bool enregistrerCampagnes(bool renomme);
    bool enregistrerAnnonceurs(bool renomme);
    void trierCampagnes();
    void trierAnnonceurs();
    void majQuantite();
    qint64 maintenant() const;
    int indexAnnonceurParId(qint64 id) const;

    TListesPublicites &m_listes;
    std::unique_ptr<TMinuterieUnique> m_horlogeCampagnes;
    std::unique_ptr<TMinuterieUnique> m_horlogeAnnonceurs;
};

} // namespace ondi
