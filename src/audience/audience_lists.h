// The audience's list-type setting: the streaming servers whose listeners
// are counted, with their table's load and save.
#pragma once

#include "foundation/lists.h"

#include <QString>

namespace ondi {

constexpr int kMaxServeurs = 30;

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

struct TListesAudience
{
    TListe<TServeur> Serveurs;
};

// Registers kListeServeurs over the lists, which must outlive the
// registration.
void InscrireListesAudience(TRegistreListes &registre, TListesAudience &listes);

} // namespace ondi
