// One key of the `configuration` table as its owner declares it: how it is
// read into the owner's settings (with its default and limits) and how it is
// stored. Each subsystem lists its keys in its core; the shell gathers the
// lists, reads them all at start and writes them all in its whole save.
#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace ondi {

struct TCleConfiguration
{
    QString cle;
    std::function<void()> lire;
    std::function<void()> ecrire; // empty: read at start only
};
using TClesConfiguration = std::vector<TCleConfiguration>;

// The usual kinds of key. The target must outlive the key (it is the
// owner's settings struct). An integer that does not parse reads as the
// default; a value out of range is brought into it.
TCleConfiguration CleEntiere(const QString &cle, int &cible, int defaut, int minimum, int maximum);
// Any non-zero integer reads as true; written "-1" / "0".
TCleConfiguration CleBooleenne(const QString &cle, bool &cible, bool defaut);
// Trimmed on reading when rogner is set; cut at longueurMax characters when
// it is positive.
TCleConfiguration CleTexte(const QString &cle, QString &cible, const QString &defaut = {}, bool rogner = false,
                           int longueurMax = 0);
// Stored enciphered under the pass phrase in force; a value that cannot be
// deciphered reads as empty.
TCleConfiguration CleTexteChiffre(const QString &cle, QString &cible);

} // namespace ondi
