// The recording settings of each broadcast, kept in `emissions`: what they
// hold, their reading and writing; what the podcast pages hold for recorded
// broadcasts; and the storing of a new podcast transfer in `podcasting`.
#pragma once

#include "media/media_lists.h"

#include <QString>

namespace ondi {

struct TReglagesEnregistrementEmission
{
    bool Enregistrement = false;
    int Source = 0;
    QString Repertoire;
    QString NomFichier;
    bool Podcast = false;
    QString RepertoireFTP;
    QString NomFTP;
    int DelaiPodcast = 5;

    bool operator==(const TReglagesEnregistrementEmission &) const = default;
};

// The row of `emissions` with that id; false when it is missing or the read fails.
bool LireReglagesEmission(qint64 id, TReglagesEnregistrementEmission &reglages);
// Updates the row (names trimmed as stored); throws ErreurBase.
void EcrireReglagesEmission(qint64 id, const TReglagesEnregistrementEmission &reglages);

// What the podcast pages hold for recorded broadcasts.
struct TReglagesPodcastEmissions
{
    bool WebCompatible = false;  // PodcastEmissionsDefaut_Option1
    int HeureFixe = -1;          // PodcastEmissionsDefaut_Option2(_Heure): minutes of the day, -1 off
    QString RepertoireFTPDefaut; // PodcastEmissionsDefaut_Option3
};

// Stores a new transfer in `podcasting` and gives it its row id; throws ErreurBase.
void InsererPodcast(TPodcast &podcast);
} // namespace ondi
