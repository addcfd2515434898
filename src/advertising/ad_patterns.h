// The ad planner's building blocks: the random source, the break patterns
// and the self-promotion table, and the ranking lists with their tie
// shuffle.
//
// Everything random goes through a TAleatoire, so a run can be replayed
// exactly.
#pragma once

#include "advertising/ad_model.h"

#include <QChar>
#include <QList>
#include <QString>

#include <functional>

namespace ondi {

// random(m): 0 to m - 1 (m >= 1).
using TAleatoire = std::function<int(int m)>;
// The process-wide generator (seeded once by the system).
TAleatoire AleatoireSysteme();

// --- Break patterns ----------------------------------------------------------

// "P" advertiser spot, "A" self-promotion, "I" intro, "F" end jingle, "L"
// sound logo. n spots of which k self-promotions.
QString SchemaEcran(int n, int k, bool intro = false, bool fin = false, bool logo = false);
// The same with one self-promotion per r advertiser spots.
QString SchemaEcranRepartition(int n, int r, bool intro = false, bool fin = false, bool logo = false);
// Entry p: the self-promotions that go with p advertiser spots in a break of
// at most maximum spots. The last index is the most advertiser spots a break
// may hold.
QList<int> CalculerTableAutopromotions(int r, int maximum);
int CompterCaractere(QChar lettre, const QString &texte);

// --- Ranking lists -------------------------------------------------------------

void AjouterClassement(TClassement &liste, qint64 index, int cle, bool autopromotion);
int ComparerClesCroissantes(const TClassementObject &a, const TClassementObject &b);
int ComparerClesDecroissantes(const TClassementObject &a, const TClassementObject &b);
// Sorts by key (stable), then shuffles every run of equal keys.
void TrierClassement(TClassement &liste, bool decroissant, const TAleatoire &aleatoire);
// Shuffles [premier, dernier] and, when it holds self-promotions, moves them
// to the "A" places of SchemaEcran(run length, their number).
void MelangerSerie(TClassement &liste, int premier, int dernier, const TAleatoire &aleatoire);

} // namespace ondi
