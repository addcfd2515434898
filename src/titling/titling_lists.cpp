/*
 * Moves three lists between memory and their database tables. For each list, a reader maps the
 * columns of a SELECT to struct fields by position, and a writer hands EcrireListe the table, its
 * columns and a function giving the values; InscrireListesTitrage registers each pair under its
 * list key. A new column therefore has to be added to the SELECT, the reader's index, the writer's
 * column list and its values together. Title sources need more than a plain write, so their writer
 * also carries hooks that touch other rows, the broadcasts and the new source's name.
 */
#include "titling/titling_lists.h"

#include "foundation/database.h"
#include "foundation/strings.h"
#include "foundation/texts.h"

namespace ondi {
namespace {

bool chargerServeursDiffusion(TListesTitrage &l)
{
    return LireListe(
        l.ServeursDiffusion,
        QStringLiteral(
            "SELECT id, adresse, type, login, passe, montage, encodage, actif FROM titrage_serveurs ORDER BY id"),
        [](const Requete &r) {
            // Etat and DernierTitre have no column: a loaded server starts with the struct's
            // defaults, "not tried yet" and no last title.
            TServeurDiffusion s;
            s.Id = r.entier(0);
            s.Adresse = r.texte(1);
            s.TypeServeur = int(r.entier(2));
            s.Login = r.texte(3);
            // The reverse of ChiffrerPasseListe in the writer; the two calls must change together,
            // or stored passwords no longer read back.
            s.Passe = DechiffrerPasseListe(r.texte(4));
            s.Montage = r.texte(5);
            s.Encodage = int(r.entier(6));
            s.Actif = r.entier(7) != 0;
            return s;
        });
}

bool chargerFiltres(TListesTitrage &l)
{
    return LireListe(l.ModificationsTitrage,
                     QStringLiteral("SELECT id, avant, apres, type, occurrence FROM titrage_modifications ORDER BY id"),
                     [](const Requete &r) {
                         TTitre t;
                         t.Id = r.entier(0);
                         t.Avant = r.texte(1);
                         t.Apres = r.texte(2);
                         t.TypeModification = int(r.entier(3));
                         t.Occurrence = int(r.entier(4));
                         return t;
                     });
}

bool chargerSources(TListesTitrage &l)
{
    return LireListe(
        l.SourcesTitrage,
        QStringLiteral(
            "SELECT id, nom, defaut, type, lien, montage, offset, tag, duree FROM titrage_sources ORDER BY id"),
        [](const Requete &r) {
            TTitreSource s;
            s.Id = r.entier(0);
            s.Nom = r.texte(1);
            s.Defaut = r.entier(2) != 0;
            // The type column of this table holds text, so it is parsed here and written back with
            // QString::number. Text that is not a number gives 0.
            s.TypeSource = r.texte(3).toInt();
            s.Lien = r.texte(4);
            s.Montage = r.texte(5);
            s.Offset = int(r.entier(6));
            s.Tag = r.texte(7);
            s.Duree = int(r.entier(8));
            return s;
        });
}

void ecrireServeursDiffusion(TListesTitrage &l)
{
    const QStringList colonnes{"adresse", "type", "login", "passe", "montage", "encodage", "actif"};
    const auto valeurs = [](const TServeurDiffusion &s) {
        // The values pair with colonnes by position, so both must keep the same order.
        return QVariantList{s.Adresse,  s.TypeServeur,        s.Login, ChiffrerPasseListe(s.Passe), s.Montage,
                            s.Encodage, BooleenListe(s.Actif)};
    };
    EcrireListe<TServeurDiffusion>(l.ServeursDiffusion, {"titrage_serveurs", colonnes, colonnes, valeurs, valeurs});
}

void ecrireFiltres(TListesTitrage &l)
{
    const QStringList colonnes{"avant", "apres", "type", "occurrence"};
    const auto valeurs = [](const TTitre &t) {
        return QVariantList{t.Avant, t.Apres, t.TypeModification, t.Occurrence};
    };
    EcrireListe<TTitre>(l.ModificationsTitrage, {"titrage_modifications", colonnes, colonnes, valeurs, valeurs});
}

void ecrireSources(TListesTitrage &l)
{
    const QStringList colonnes{"nom", "defaut", "type", "lien", "montage", "offset", "tag", "duree"};
    const auto valeurs = [](const TTitreSource &s) {
        return QVariantList{
            s.Nom, BooleenListe(s.Defaut), QString::number(s.TypeSource), s.Lien, s.Montage, s.Offset, s.Tag, s.Duree};
    };
    TEcritureListe<TTitreSource> e{"titrage_sources", colonnes, colonnes, valeurs, valeurs};
    e.avantMiseAJour = [](const TTitreSource &s) {
        // Clears the flag in the whole table before a default source is updated, so an earlier
        // default does not stay beside it: if row 3 was the default and row 5 is being saved as
        // such, row 3 drops to 0 first.
        if (s.Defaut)
            Executer(QStringLiteral("UPDATE titrage_sources SET defaut = 0"));
    };
    e.avantSuppression = [&l](qint64 id) {
        // -1 means no source of its own. The rows are changed before the signal, so its receivers
        // only have the broadcasts in memory left to correct.
        Executer(QStringLiteral("UPDATE emissions SET source_titrage = -1 WHERE source_titrage = ?"), {id});
        emit l.SourceTitrageSupprimee(id);
    };
    e.apresInsertion = [](TTitreSource &s) {
        // The id exists only once the row is inserted, hence this second write. The name is text
        // 390 with the id in place of "%", set both in s and in the row so that the two agree.
        s.Nom = RemplacerTout(QStringLiteral("%"), QString::number(s.Id), Texte(390));
        Executer(QStringLiteral("UPDATE titrage_sources SET nom = ? WHERE id = ?"), {s.Nom, s.Id});
    };
    EcrireListe(l.SourcesTitrage, e);
}

} // namespace

// The functions take the whole TListesTitrage and not just their own list, because ecrireSources
// emits a signal on it.
void InscrireListesTitrage(TRegistreListes &registre, TListesTitrage &listes)
{
    InscrireListe(registre, kListeServeursDiffusion, listes, chargerServeursDiffusion, ecrireServeursDiffusion);
    InscrireListe(registre, kListeFiltresTitre, listes, chargerFiltres, ecrireFiltres);
    InscrireListe(registre, kListeSourcesTitrage, listes, chargerSources, ecrireSources);
}

} // namespace ondi
