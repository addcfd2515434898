// The eight list-type settings: each kind lives in a table of its own and in
// memory while the program runs. ChargerListe fills memory from the table;
// EnregistrerListe brings the table in line with memory: rows of removed
// items are deleted, the others updated, new items inserted and given their
// row id. Passwords are stored enciphered and held deciphered.
#pragma once

#include "foundation/dates.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace ondi {

enum TTypeListe : int {
    kListeServeursDiffusion = 0, // titrage_serveurs
    kListeFiltresTitre = 1,      // titrage_modifications
    kListeTelechargements = 2,   // telechargements
    kListeServeurs = 3,          // serveurs (audience)
    kListeSourcesTitrage = 4,    // titrage_sources
    kListePodcasts = 5,          // podcasting (load only)
    kListeCampagnes = 6,         // pub_campagnes
    kListeAnnonceurs = 7,        // pub_annonceurs
};

constexpr int kMaxServeursDiffusion = 7;
constexpr int kMaxServeurs = 30;

// A streaming server the on-air title is pushed to.
struct TServeurDiffusion
{
    qint64 Id = -1;
    QString Adresse;
    int TypeServeur = 0;
    QString Login;
    QString Passe;
    QString Montage;
    int Encodage = 0;
    bool Actif = true;
    int Etat = 2; // not tried yet
    QString DernierTitre;
};

// A title filter.
struct TTitre
{
    qint64 Id = -1;
    QString Avant;
    QString Apres;
    int TypeModification = 0;
    int Occurrence = 0;
};

// A scheduled download.
struct TTelechargement
{
    qint64 Id = -2;
    QString ModeleURL;
    QString Login;
    QString Passe;
    QString Repertoire; // with its final "/"
    QString NomFichier;
    int Heure = 0;
    TJours Jours{};
    int Debit = 0; // kB/s, 0 = no limit
    int Periode = 0;
    int PremierJour = 0; // day numbers
    int DernierJour = 0;
    bool Actif = true;
    bool SupprimerAvant = true;
    bool Passif = false;
    // Engine state, not stored.
    qint64 DernierDepart = 0;
    qint64 DateEchec = 0;
    bool Manuel = false;
    bool Relance = false;
    int Tentatives = 2;
    int Redirections = 2;
    int DelaiLectureMs = 5000;

    QString Cible() const { return Repertoire + NomFichier; }
};

// A streaming server whose listeners are counted.
struct TServeur
{
    qint64 Id = -1;
    QString Pseudo;
    QString Adresse;
    int TypeServeur = 0;
    QString Login;
    QString Passe;
    QString Montage;
    bool Actif = true;
    int Etat = -1;
    int Moyenne = 0;
    int Bitrate = 0;
    int Auditeurs = 0;
    int Slots = 0;
    double Disponibilite = -1.0;
    int AuditeursMin = -1;
    int AuditeursMax = -1;
    int AuditeursMoyen = -1;

    QString NomServeur() const { return Pseudo.trimmed().isEmpty() ? Adresse : Pseudo.trimmed(); }
};

// Where the title now on air is read.
struct TTitreSource
{
    qint64 Id = -1;
    QString Nom;
    bool Defaut = false;
    int TypeSource = 0;
    QString Lien;
    QString Montage;
    int Offset = 0;
    QString Tag;
    int Duree = 0;
};

// A file waiting for, or done with, its podcast upload.
struct TPodcast
{
    qint64 Id = -1;
    int Etat = 1;
    qint64 Date = 0;
    QString Nom;
    QString RepertoireFTP;
    QString NomFTP;
};

// An advertising campaign (advertiser 0: a self-promotion).
struct TCampagne
{
    qint64 Id = -1;
    QString Nom;
    QString RepertoireSource;
    qint64 IdAnnonceur = 0;
    bool Actif = false;
    int DiffusionJours = 0;
    int DiffusionHeures = 0;
    int DiffusionQuantite = 0;
    int Degre = 0;
    qint64 PeriodeDebut = 0;
    qint64 PeriodeFin = 0;
    QString Commentaire;
};

struct TAnnonceur
{
    qint64 Id = -1;
    QString Nom;
    QString Commentaire;
    QString Login;
    QString Passe;
    bool Actif = true;
};

// One kind in memory, with the ids of the rows it was loaded from or last
// saved to: only those rows may be deleted by a save, so rows that a load
// left out (an unreadable row, a cap on the count) are never lost.
template<class T> struct TListe
{
    QList<T> elements;
    QSet<qint64> idsConnus;
};

struct TListesParametres
{
    TListe<TServeurDiffusion> ServeursDiffusion;
    TListe<TTitre> ModificationsTitrage;
    TListe<TTelechargement> Telechargements;
    TListe<TServeur> Serveurs;
    TListe<TTitreSource> SourcesTitrage;
    TListe<TPodcast> Podcasts;
    TListe<TCampagne> Campagnes;
    TListe<TAnnonceur> Annonceurs; // the first item is the self-promotion, id 0
};

// What the lists ask of the features built on them. Each is optional.
struct TServicesListes
{
    // Ads: a re-planning of [debut, fin] on the days of the mask, after a delay.
    std::function<void(qint64 debut, qint64 fin, int jours, int delaiSecondes)> DemanderRecalculPublicites;
    std::function<bool()> RecalculPublicitesEnAttente;
    std::function<int()> JoursAProgrammer;
    // Sends the advertisers' report to the station's web script; called after
    // the save's transaction has ended.
    std::function<void()> EnvoyerRapportPublicitesWeb;
    // A title source was deleted (broadcasts using it must forget it).
    std::function<void(qint64 id)> SourceTitrageSupprimee;
    // After a load or a save of a kind (the pages refresh their lists).
    std::function<void(TTypeListe)> ListeChargee;
    std::function<void(TTypeListe)> ListeEnregistree;
};
TServicesListes &ServicesListes();

// The most scheduled downloads loaded (settings file, never below 50).
void DefinirMaxTelechargements(int maximum);
int MaxTelechargements();

// The item under edit of a campaign or advertiser save, with its values as
// stored before the editor's values were put into it.
struct TEditionCampagne
{
    int index = -1;
    TCampagne avant;
};
struct TEditionAnnonceur
{
    int index = -1;
    TAnnonceur avant;
};

// Fills the kind's list from its table. False when the reading stopped on
// an error (the items read so far stay).
bool ChargerListe(TTypeListe Type, TListesParametres &listes);

// Saves one kind (not 5). False when an error stopped the save; what ran
// before it stays in the table, and items not yet inserted keep their id.
// False as well when the commit failed: nothing of the save is stored and
// the lists are as they were before it, for the next save to do it all.
bool EnregistrerListe(TTypeListe Type, TListesParametres &listes, bool Renomme = false,
                      const std::optional<TEditionCampagne> &campagne = std::nullopt,
                      const std::optional<TEditionAnnonceur> &annonceur = std::nullopt);

// [a, b] and [c, d] overlap, bounds included.
bool PlagesChevauchent(qint64 a, qint64 b, qint64 c, qint64 d);

} // namespace ondi
