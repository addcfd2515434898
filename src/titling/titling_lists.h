// The titling's list-type settings: the broadcast servers the title is
// pushed to, the title filters and the title sources, with their tables'
// load and save.
#pragma once

#include <QObject>

#include "foundation/lists.h"

#include <QString>

#include <functional>

namespace ondi {

constexpr int kMaxServeursDiffusion = 7;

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

class TListesTitrage final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TListesTitrage)

public:
    TListesTitrage() = default;

    TListe<TServeurDiffusion> ServeursDiffusion;
    TListe<TTitre> ModificationsTitrage;
    TListe<TTitreSource> SourcesTitrage;

signals:
    // A title source was deleted by a save, inside its transaction (the
    // broadcasts in memory that use it must forget it; their rows already
    // have). Main thread, as every list save.
    void SourceTitrageSupprimee(qint64 id);
};

// Registers kListeServeursDiffusion, kListeFiltresTitre and
// kListeSourcesTitrage over the lists, which must outlive the registration.
void InscrireListesTitrage(TRegistreListes &registre, TListesTitrage &listes);

} // namespace ondi
