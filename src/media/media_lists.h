// The media's list-type settings: the scheduled downloads, and the files
// waiting for or done with their podcast upload (load only: the recording
// writes their rows itself), with their tables' load and save.
#pragma once

#include "foundation/dates.h"
#include "foundation/lists.h"

#include <QString>

namespace ondi {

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

// A file waiting for, or done with, its podcast upload.
struct TPodcast
{
    qint64 Id = -1;
    int Etat = 1;
    qint64 Date = 0;
    QString Nom;
    QString RepertoireFTP;
    QString NomFTP;

    bool operator==(const TPodcast &) const = default;
};

struct TListesMedia
{
    TListe<TTelechargement> Telechargements;
    TListe<TPodcast> Podcasts;
};

// The most scheduled downloads loaded (settings file, never below 50).
void DefinirMaxTelechargements(int maximum);
int MaxTelechargements();

// Registers kListeTelechargements and kListePodcasts (load only) over the
// lists, which must outlive the registration.
void InscrireListesMedia(TRegistreListes &registre, TListesMedia &listes);

} // namespace ondi
