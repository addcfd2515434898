#include "advertising/ad_campaign_editor.h"

#include "advertising/ad_config_rules.h"
#include "advertising/ad_model.h"
#include "foundation/dates.h"
#include "foundation/texts.h"

#include <QDir>

#include <algorithm>
#include <numeric>

namespace ondi {

// --- Timers ------------------------------------------------------------------------------

TMinuterieQt::TMinuterieQt()
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (m_actif && Expiree)
            Expiree();
    });
}

void TMinuterieQt::Relancer(int ms)
{
    m_timer.stop();
    m_actif = true;
    m_timer.start(ms);
}

void TMinuterieQt::Arreter()
{
    m_actif = false;
    m_timer.stop();
}

namespace {

// The folder a campaign takes when none is shown to copy: the ad tool's
// default, as the folder edit shows it (without its final "/").
QString dossierSourceParDefaut()
{
    QString dossier = DossierPublicitesParDefaut();
    while (dossier.size() > 1 && dossier.endsWith(u'/'))
        dossier.chop(1);
    return dossier;
}

// The item the typed text names: the one picked in the list when its name
// is that text, since an older database may hold several items of one name
// and the operator picked that one; else the first match.
int correspondanceChoisie(const QStringList &noms, const QString &texte, int choisi, int premier)
{
    if (choisi >= premier && choisi < noms.size() && IndexCorrespondance({noms.at(choisi)}, texte) == 0)
        return choisi;
    return IndexCorrespondance(noms, texte, premier);
}

} // namespace

// --- Pure rules ----------------------------------------------------------------------------

CouleurCampagne CouleurDeCampagne(const TCampagne *campagne, qint64 maintenant)
{
    if (!campagne)
        return CouleurCampagne::Bleu;
    if (maintenant < campagne->PeriodeDebut || campagne->PeriodeFin < maintenant)
        return CouleurCampagne::Rouge;
    return campagne->Actif ? CouleurCampagne::Vert : CouleurCampagne::Gris;
}

int IndexCorrespondance(const QStringList &noms, const QString &texte, int premier)
{
    // Inner runs of blanks fold too: "Boulangerie  Dupont" reads as
    // "Boulangerie Dupont", and a second item under it could never be told
    // from the first.
    const QString cherche = texte.simplified();
    for (int i = std::max(premier, 0); i < noms.size(); ++i) {
        if (noms.at(i).simplified().compare(cherche, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// --- The editor -----------------------------------------------------------------------------

TEditeurCampagnes::TEditeurCampagnes(TListesPublicites &listes, std::unique_ptr<TMinuterieUnique> minuterieCampagnes,
                                     std::unique_ptr<TMinuterieUnique> minuterieAnnonceurs)
    : m_listes(listes)
    , m_horlogeCampagnes(minuterieCampagnes ? std::move(minuterieCampagnes) : std::make_unique<TMinuterieQt>())
    , m_horlogeAnnonceurs(minuterieAnnonceurs ? std::move(minuterieAnnonceurs) : std::make_unique<TMinuterieQt>())
{
    m_horlogeCampagnes->Expiree = [this] {
        HorlogeSauvegardeCampagnesTimer();
        emit Actualiser();
    };
    m_horlogeAnnonceurs->Expiree = [this] {
        HorlogeSauvegardeAnnonceursTimer();
        emit Actualiser();
    };
}

TEditeurCampagnes::~TEditeurCampagnes()
{
    m_horlogeCampagnes->Expiree = nullptr;
    m_horlogeAnnonceurs->Expiree = nullptr;
}

qint64 TEditeurCampagnes::maintenant() const
{
    return Maintenant ? Maintenant() : MaintenantUnixLocale();
}

QStringList TEditeurCampagnes::NomsCampagnes() const
{
    QStringList noms;
    for (const TCampagne &c : m_listes.Campagnes.elements)
        noms.append(c.Nom);
    return noms;
}

QStringList TEditeurCampagnes::NomsAnnonceurs() const
{
    QStringList noms;
    for (const TAnnonceur &a : m_listes.Annonceurs.elements)
        noms.append(a.Id == kIdAutopromotion ? LibelleAutopromotion() : a.Nom);
    if (noms.isEmpty())
        noms.append(LibelleAutopromotion());
    return noms;
}

int TEditeurCampagnes::indexAnnonceurParId(qint64 id) const
{
    const auto &a = m_listes.Annonceurs.elements;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i).Id == id)
            return i;
    }
    return -1;
}

void TEditeurCampagnes::Initialiser()
{
    const qint64 t = maintenant();
    Campagne.Debut = t;
    Campagne.Fin = t;
    Campagne.Repertoire = dossierSourceParDefaut();
    TexteAnnonceur = LibelleAutopromotion();
    if (!m_listes.Campagnes.elements.isEmpty()) {
        AfficherCampagne(0, true);
    } else {
        DesactiverEditeur(2, false);
        AfficherAnnonceur(0, true);
    }
    emit Actualiser();
}

void TEditeurCampagnes::DesactiverEditeur(int groupe, bool effacer)
{
    if (groupe == 2) {
        EditeurCampagneActif = false;
        QuantiteActive = false;
        if (effacer) {
            // A campaign added next starts from this folder: never empty.
            Campagne.Repertoire = dossierSourceParDefaut();
            Campagne.RepertoireManquant = false;
            Campagne.Jours = 0;
            Campagne.Heures = 0;
            Campagne.Quantite = 0;
            Campagne.Degre = 0;
            Campagne.Suspendre = false;
            Campagne.Commentaire.clear();
        }
    }
    // The campaign editor takes the advertiser group with it.
    if (groupe == 2 || groupe == 3) {
        EditeurAnnonceurActif = false;
        if (effacer)
            Annonceur = {};
        // The advertiser list and its buttons edit the shown campaign's
        // advertiser: usable only while that campaign is in the editor
        // under its name. Once the typed text names no campaign (a new
        // name, or nothing), an advertiser chosen or added there would be
        // saved onto the campaign shown before.
        ListeAnnonceursActive = EditeurCampagneActif;
        if (!ListeAnnonceursActive) {
            AjouterAnnonceurActif = false;
            RenommerAnnonceurActif = false;
            SupprimerAnnonceurActif = false;
        }
    }
}

void TEditeurCampagnes::majQuantite()
{
    QuantiteActive = EditeurCampagneActif && IndexAnnonceur > 0;
    // A self-promotion has no daily quantity.
    if (IndexAnnonceur <= 0)
        Campagne.Quantite = 0;
}

void TEditeurCampagnes::restartCampagnes()
{
    if (!HorlogeActive || HorlogeActive())
        m_horlogeCampagnes->Relancer(kDelaiSauvegardeMs);
}

// --- Campaigns ---------------------------------------------------------------------------------

void TEditeurCampagnes::ListeCampagnesChange(const QString &texte, int choisi)
{
    TexteCampagne = texte;
    HorlogeSauvegardeCampagnesTimer();
    const QStringList noms = NomsCampagnes();
    const int correspondance = correspondanceChoisie(noms, texte, choisi, 0);
    if (correspondance >= 0 && correspondance == choisi)
        CampagneChoisie = noms.at(correspondance);
    AjouterCampagneActif = correspondance < 0 && !texte.trimmed().isEmpty();
    SupprimerCampagneActif = correspondance >= 0;
    RenommerCampagneActif = AjouterCampagneActif && IndexCampagne != -1;
    if (correspondance >= 0) {
        AfficherCampagne(correspondance, false);
    } else {
        // The text went through another campaign's name on its way: the
        // editor is the chosen campaign's again, the one "Renommer" renames.
        const int choisie = IndexCorrespondance(noms, CampagneChoisie);
        if (choisie >= 0 && choisie != IndexCampagne) {
            AfficherCampagne(choisie, false);
            SupprimerCampagneActif = false;
        }
        DesactiverEditeur(2, false);
    }
    emit Actualiser();
}

void TEditeurCampagnes::ConfirmerCampagneSaisie()
{
    const QStringList noms = NomsCampagnes();
    const int trouve = IndexCorrespondance(noms, TexteCampagne);
    if (trouve >= 0)
        CampagneChoisie = noms.at(trouve);
}

void TEditeurCampagnes::AfficherCampagne(int index, bool definirTexte)
{
    if (index < 0 || index >= m_listes.Campagnes.elements.size())
        return;
    const TCampagne c = m_listes.Campagnes.elements.at(index);
    IndexCampagne = index;
    SupprimerCampagneActif = true;
    EditeurCampagneActif = true;
    // A folder that is not there now (an unmounted share) is kept: saving
    // another folder in its place would leave the campaign without audio.
    Campagne.Repertoire = c.RepertoireSource;
    Campagne.RepertoireManquant = !(DossierExiste
                                        ? DossierExiste(c.RepertoireSource)
                                        : (!c.RepertoireSource.isEmpty() && QDir(c.RepertoireSource).exists()));
    ListeAnnonceursActive = true;
    // Start-up and the deletion of an advertiser make such campaigns
    // self-promotions already.
    AfficherAnnonceur(std::max(indexAnnonceurParId(c.IdAnnonceur), 0), true);
    Campagne.Jours = c.DiffusionJours & 0x7F;
    Campagne.Heures = c.DiffusionHeures & 0xFFFFFF;
    Campagne.Quantite = std::clamp(c.DiffusionQuantite, 0, kQuantiteMax);
    Campagne.Degre = std::clamp(c.Degre, kDegreMin, kDegreMax);
    Campagne.Commentaire = c.Commentaire;
    Campagne.Debut = c.PeriodeDebut;
    Campagne.Fin = c.PeriodeFin;
    Campagne.Suspendre = !c.Actif;
    majQuantite();
    if (definirTexte) {
        TexteCampagne = c.Nom;
        CampagneChoisie = c.Nom;
    }
}

void TEditeurCampagnes::trierCampagnes()
{
    auto &e = m_listes.Campagnes.elements;
    QList<int> ordre(e.size());
    std::iota(ordre.begin(), ordre.end(), 0);
    std::stable_sort(ordre.begin(), ordre.end(),
                     [&e](int a, int b) { return e.at(a).Nom.compare(e.at(b).Nom, Qt::CaseInsensitive) < 0; });
    QList<TCampagne> triees;
    int index = -1;
    for (int i = 0; i < ordre.size(); ++i) {
        triees.append(e.at(ordre.at(i)));
        if (ordre.at(i) == IndexCampagne)
            index = i;
    }
    e = triees;
    IndexCampagne = index;
}

void TEditeurCampagnes::trierAnnonceurs()
{
    auto &e = m_listes.Annonceurs.elements;
    QList<int> ordre(e.size());
    std::iota(ordre.begin(), ordre.end(), 0);
    // The self-promotion item goes back to the first place.
    std::stable_sort(ordre.begin(), ordre.end(), [&e](int a, int b) {
        const bool autoA = e.at(a).Id == kIdAutopromotion;
        const bool autoB = e.at(b).Id == kIdAutopromotion;
        if (autoA != autoB)
            return autoA;
        return e.at(a).Nom.compare(e.at(b).Nom, Qt::CaseInsensitive) < 0;
    });
    QList<TAnnonceur> tries;
    int index = 0;
    for (int i = 0; i < ordre.size(); ++i) {
        tries.append(e.at(ordre.at(i)));
        if (ordre.at(i) == IndexAnnonceur)
            index = i;
    }
    e = tries;
    IndexAnnonceur = index;
}

void TEditeurCampagnes::PubCampagnes_AjouterClick()
{
    HorlogeSauvegardeCampagnesTimer();
    const QString nom = TexteCampagne.trimmed();
    // A second campaign of one name could never be told from the first.
    if (nom.isEmpty() || IndexCorrespondance(NomsCampagnes(), nom) >= 0)
        return;
    TCampagne c;
    c.Id = -1;
    c.Nom = nom;
    if (IndexCampagne < 0 || IndexCampagne >= m_listes.Campagnes.elements.size()) {
        const qint64 t = maintenant();
        c.RepertoireSource = Campagne.Repertoire;
        c.Actif = true;
        c.IdAnnonceur = kIdAutopromotion;
        c.PeriodeDebut = t;
        c.PeriodeFin = UnixLocale(DateHeureDepuisUnixLocale(t).addMonths(1));
    } else {
        const TCampagne &montree = m_listes.Campagnes.elements.at(IndexCampagne);
        c.RepertoireSource = montree.RepertoireSource;
        c.Actif = montree.Actif;
        c.IdAnnonceur = montree.IdAnnonceur;
        c.DiffusionJours = montree.DiffusionJours;
        c.DiffusionHeures = montree.DiffusionHeures;
        c.Degre = montree.Degre;
        c.PeriodeDebut = montree.PeriodeDebut;
        c.PeriodeFin = montree.PeriodeFin;
        c.Commentaire = montree.Commentaire;
        c.DiffusionQuantite = 0;
    }
    m_listes.Campagnes.elements.append(c);
    trierCampagnes();
    EnregistrerListe(kListeCampagnes);
    CampagneChoisie = nom;
    ListeCampagnesChange(nom);
}

void TEditeurCampagnes::PubCampagnes_RenommerClick()
{
    HorlogeSauvegardeCampagnesTimer();
    const QString nom = TexteCampagne.trimmed();
    if (nom.isEmpty() || IndexCampagne < 0 || IndexCampagne >= m_listes.Campagnes.elements.size()
        || IndexCorrespondance(NomsCampagnes(), nom) >= 0)
        return;
    m_listes.Campagnes.elements[IndexCampagne].Nom = nom;
    enregistrerCampagnes(true);
    trierCampagnes();
    const qint64 id = IndexCampagne >= 0 ? m_listes.Campagnes.elements.at(IndexCampagne).Id : -1;
    const int index = int(NomsCampagnes().indexOf(nom));
    AfficherCampagne(index, true);
    ListeCampagnesChange(nom);
    emit Renomme(false, id, nom);
}

void TEditeurCampagnes::PubCampagnes_SupprimerClick()
{
    if (!Confirmer || !Confirmer(Texte(587)))
        return;
    // The advertiser outlives its campaign: its pending edit is stored now,
    // while the editor still holds it for that advertiser. Showing the next
    // campaign would refill the editor, and emptying it would store blank
    // fields (login and password included) into that advertiser.
    HorlogeSauvegardeAnnonceursTimer();
    // The deleted campaign's pending edits go with it.
    m_horlogeCampagnes->Arreter();
    // The campaign shown, never another of the same name.
    const int index = correspondanceChoisie(NomsCampagnes(), TexteCampagne, IndexCampagne, 0);
    if (index < 0)
        return;
    const TCampagne c = m_listes.Campagnes.elements.at(index);
    if (DemanderRecalculPublicites)
        DemanderRecalculPublicites(c.PeriodeDebut, c.PeriodeFin, 127, 2);
    m_listes.Campagnes.elements.removeAt(index);
    IndexCampagne = -1;
    EnregistrerListe(kListeCampagnes);
    SupprimerCampagneActif = false;
    AjouterCampagneActif = false;
    RenommerCampagneActif = false;
    const int reste = int(m_listes.Campagnes.elements.size());
    if (reste > 0) {
        AfficherCampagne(std::min(index, reste - 1), true);
    } else {
        DesactiverEditeur(2, true);
        TexteCampagne.clear();
        CampagneChoisie.clear();
        AjouterAnnonceurActif = false;
        RenommerAnnonceurActif = false;
        SupprimerAnnonceurActif = false;
        IndexCampagne = -1;
        ListeAnnonceursActive = false;
        TexteAnnonceur = LibelleAutopromotion();
        ListeAnnonceursChange(TexteAnnonceur);
    }
    emit Actualiser();
}

void TEditeurCampagnes::ModifierCampagne(const TValeursCampagne &valeurs)
{
    const bool autreDossier = valeurs.Repertoire != Campagne.Repertoire;
    const bool manquant = Campagne.RepertoireManquant;
    Campagne = valeurs;
    if (autreDossier)
        Campagne.RepertoireManquant = DossierExiste
            ? !DossierExiste(valeurs.Repertoire)
            : (valeurs.Repertoire.isEmpty() || !QDir(valeurs.Repertoire).exists());
    else
        Campagne.RepertoireManquant = manquant;
    Campagne.Quantite = std::clamp(Campagne.Quantite, 0, kQuantiteMax);
    Campagne.Degre = std::clamp(Campagne.Degre, kDegreMin, kDegreMax);
    majQuantite();
    restartCampagnes();
}

void TEditeurCampagnes::ChoisirRepertoire(const QString &dossier)
{
    Campagne.Repertoire = dossier;
    Campagne.RepertoireManquant = false;
    restartCampagnes();
    emit Actualiser();
}

void TEditeurCampagnes::PubCampagnesPeriode_DebutJourChange(bool debut, qint64 moment)
{
    if (debut) {
        Campagne.Debut = moment;
        if (Campagne.Fin < Campagne.Debut)
            Campagne.Fin = Campagne.Debut;
    } else {
        Campagne.Fin = moment;
        if (Campagne.Fin < Campagne.Debut)
            Campagne.Debut = Campagne.Fin;
    }
    restartCampagnes();
    emit Actualiser();
}

// --- Advertisers -----------------------------------------------------------------------------------

void TEditeurCampagnes::ListeAnnonceursChange(const QString &texte, int choisi)
{
    HorlogeSauvegardeAnnonceursTimer();
    const QString libelle = LibelleAutopromotion();
    if (texte.startsWith(u'*') && texte != libelle) {
        TexteAnnonceur = libelle;
        ListeAnnonceursChange(libelle);
        return;
    }
    TexteAnnonceur = texte;
    const QStringList noms = NomsAnnonceurs();
    const int correspondance = correspondanceChoisie(noms, texte, choisi, 1);
    if (correspondance >= 0 && correspondance == choisi)
        AnnonceurChoisi = noms.at(correspondance);
    if (correspondance < 0 && IndexCorrespondance({noms.first()}, texte) == 0) {
        if (choisi == 0)
            AnnonceurChoisi = noms.first();
        DesactiverEditeur(3, true);
        IndexAnnonceur = 0;
        AjouterAnnonceurActif = false;
        SupprimerAnnonceurActif = false;
        RenommerAnnonceurActif = false;
    } else {
        // The text went through another advertiser's name on its way: the
        // campaign's advertiser is the chosen one again, the one "Renommer"
        // renames.
        const int choisiAvant = IndexCorrespondance(noms, AnnonceurChoisi);
        if (correspondance < 0 && choisiAvant >= 0 && choisiAvant != IndexAnnonceur)
            AfficherAnnonceur(choisiAvant, false);
        AjouterAnnonceurActif = correspondance < 0 && !texte.trimmed().isEmpty();
        SupprimerAnnonceurActif = correspondance >= 0;
        RenommerAnnonceurActif = AjouterAnnonceurActif && IndexAnnonceur > 0;
        if (correspondance >= 0)
            AfficherAnnonceur(correspondance, false);
        else
            DesactiverEditeur(3, false);
    }
    majQuantite();
    // The campaign's advertiser may have changed.
    restartCampagnes();
    emit Actualiser();
}

void TEditeurCampagnes::AfficherAnnonceur(int index, bool definirTexte)
{
    const QStringList noms = NomsAnnonceurs();
    if (index < 0 || index >= noms.size())
        return;
    IndexAnnonceur = index;
    majQuantite();
    // The text now names this advertiser, as if typed: nothing to add or to
    // rename. Left on, Add would store a second advertiser of that name.
    AjouterAnnonceurActif = false;
    RenommerAnnonceurActif = false;
    if (index > 0) {
        const TAnnonceur &a = m_listes.Annonceurs.elements.at(index);
        SupprimerAnnonceurActif = true;
        EditeurAnnonceurActif = true;
        Annonceur.Commentaire = a.Commentaire;
        Annonceur.Login = a.Login;
        Annonceur.Passe = a.Passe;
        Annonceur.Suspendre = !a.Actif;
    } else {
        SupprimerAnnonceurActif = false;
        DesactiverEditeur(3, true);
    }
    if (definirTexte) {
        TexteAnnonceur = noms.at(index);
        AnnonceurChoisi = noms.at(index);
    }
}

void TEditeurCampagnes::ConfirmerAnnonceurSaisie()
{
    const QStringList noms = NomsAnnonceurs();
    const int trouve = IndexCorrespondance(noms, TexteAnnonceur);
    if (trouve >= 0)
        AnnonceurChoisi = noms.at(trouve);
}

void TEditeurCampagnes::PubCampagnesAnnonceurs_AjouterClick()
{
    HorlogeSauvegardeAnnonceursTimer();
    const QString nom = TexteAnnonceur.trimmed();
    // A second advertiser of one name could never be told from the first.
    if (nom.isEmpty() || IndexCorrespondance(NomsAnnonceurs(), nom) >= 0)
        return;
    TAnnonceur a;
    a.Id = -1;
    a.Nom = nom;
    a.Actif = true;
    if (m_listes.Annonceurs.elements.isEmpty() || m_listes.Annonceurs.elements.first().Id != kIdAutopromotion)
        return; // the lists were never loaded
    m_listes.Annonceurs.elements.append(a);
    trierAnnonceurs();
    EnregistrerListe(kListeAnnonceurs);
    AnnonceurChoisi = nom;
    ListeAnnonceursChange(nom);
}

void TEditeurCampagnes::PubCampagnesAnnonceurs_RenommerClick()
{
    HorlogeSauvegardeAnnonceursTimer();
    const QString nom = TexteAnnonceur.trimmed();
    if (nom.isEmpty() || IndexAnnonceur <= 0 || IndexAnnonceur >= m_listes.Annonceurs.elements.size()
        || IndexCorrespondance(NomsAnnonceurs(), nom) >= 0)
        return;
    m_listes.Annonceurs.elements[IndexAnnonceur].Nom = nom;
    enregistrerAnnonceurs(true);
    trierAnnonceurs();
    const qint64 id = m_listes.Annonceurs.elements.at(IndexAnnonceur).Id;
    AfficherAnnonceur(int(NomsAnnonceurs().indexOf(nom)), true);
    ListeAnnonceursChange(nom);
    emit Renomme(true, id, nom);
}

void TEditeurCampagnes::PubCampagnesAnnonceurs_SupprimerClick()
{
    if (!Confirmer || !Confirmer(Texte(588)))
        return;
    m_horlogeAnnonceurs->Arreter();
    // The advertiser shown, never another of the same name: deleting one
    // makes its campaigns self-promotions.
    const int index = correspondanceChoisie(NomsAnnonceurs(), TexteAnnonceur, IndexAnnonceur, 1);
    if (index < 1)
        return;
    m_listes.Annonceurs.elements.removeAt(index);
    IndexAnnonceur = 0;
    // Its campaigns become self-promotions (in memory and in the table).
    EnregistrerListe(kListeAnnonceurs);
    SupprimerAnnonceurActif = false;
    AfficherAnnonceur(0, true);
    emit Actualiser();
}

void TEditeurCampagnes::PubCampagnesAnnonceurs_CommentaireChange(const TValeursAnnonceur &valeurs)
{
    Annonceur = valeurs;
    Annonceur.Login.truncate(kLongueurMaxIdentifiant);
    Annonceur.Passe.truncate(kLongueurMaxIdentifiant);
    if (!HorlogeActive || HorlogeActive())
        m_horlogeAnnonceurs->Relancer(kDelaiSauvegardeMs);
}

// --- Saves --------------------------------------------------------------------------------------------

void TEditeurCampagnes::HorlogeSauvegardeCampagnesTimer()
{
    HorlogeSauvegardeAnnonceursTimer();
    if (!m_horlogeCampagnes->Active())
        return;
    m_horlogeCampagnes->Arreter();
    enregistrerCampagnes(false);
}

void TEditeurCampagnes::HorlogeSauvegardeAnnonceursTimer()
{
    if (!m_horlogeAnnonceurs->Active())
        return;
    m_horlogeAnnonceurs->Arreter();
    enregistrerAnnonceurs(false);
}

void TEditeurCampagnes::SauvegarderSiEnAttente()
{
    HorlogeSauvegardeCampagnesTimer();
}

bool TEditeurCampagnes::enregistrerCampagnes(bool renomme)
{
    TOptionsEnregistrement options;
    options.Renomme = renomme;
    auto &e = m_listes.Campagnes.elements;
    if (IndexCampagne >= 0 && IndexCampagne < e.size()) {
        TCampagne &c = e[IndexCampagne];
        options.Edition = TEditionCampagne{IndexCampagne, c};
        c.RepertoireSource = Campagne.Repertoire;
        c.Actif = !Campagne.Suspendre;
        const auto &annonceurs = m_listes.Annonceurs.elements;
        c.IdAnnonceur = IndexAnnonceur > 0 && IndexAnnonceur < annonceurs.size() ? annonceurs.at(IndexAnnonceur).Id
                                                                                 : kIdAutopromotion;
        // The advertiser the campaign now holds is the chosen one: a name
        // typed in the advertiser combo gives it to the campaign once stored.
        AnnonceurChoisi = NomsAnnonceurs().value(c.IdAnnonceur == kIdAutopromotion ? 0 : IndexAnnonceur);
        c.DiffusionJours = Campagne.Jours;
        c.DiffusionHeures = Campagne.Heures;
        c.DiffusionQuantite = c.IdAnnonceur > 0 ? Campagne.Quantite : 0;
        c.Degre = Campagne.Degre;
        c.PeriodeDebut = Campagne.Debut;
        c.PeriodeFin = Campagne.Fin;
        c.Commentaire = Campagne.Commentaire;
    }
    return EnregistrerListe(kListeCampagnes, options);
}

bool TEditeurCampagnes::enregistrerAnnonceurs(bool renomme)
{
    TOptionsEnregistrement options;
    options.Renomme = renomme;
    auto &e = m_listes.Annonceurs.elements;
    if (IndexAnnonceur > 0 && IndexAnnonceur < e.size()) {
        TAnnonceur &a = e[IndexAnnonceur];
        options.Edition = TEditionAnnonceur{IndexAnnonceur, a};
        a.Login = Annonceur.Login;
        a.Passe = Annonceur.Passe;
        a.Actif = !Annonceur.Suspendre;
        a.Commentaire = Annonceur.Commentaire;
    }
    return EnregistrerListe(kListeAnnonceurs, options);
}

} // namespace ondi
