// The SCPP declaration: fixed 350-character lines, the plays of a title grouped.
#include "history/declarations.h"

#include <map>
#include <tuple>
#include <algorithm>
#include <vector>

#include "foundation/dates.h"
#include "history/declaration_lines.h"

namespace ondi {

using namespace declaration;

// --- SCPP -------------------------------------------------------------------------------

namespace {

// What an SCPP record holds of its title, around the play length, written
// once per title (see TitreSACEM).
struct TitreSCPP
{
    // Set when the title's first group is met, even if the title is then ignored, so the strings
    // below are built once.
    bool calcule = false;
    bool ignore = false; // neither a last name nor an artist
    QString avant;       // 1-72
    QString apres;       // 79-301
    QString fin;         // 310-350 after the number of plays
    QString nom;         // normalised, while the title's first record is written
    QString artiste;
};

} // namespace

// Works in three passes: the plays are counted by title and length, the groups are sorted, then
// each group of a title that is not ignored gives one line. A stop can only come in the first
// pass, the one that calls avancer; the later passes run to the end.
std::optional<QByteArray> EcrireDeclarationSCPP(const TDonneesDeclaration &donnees, const TParametresDeclaration &p,
                                                TJournalRapport &journal, const TAvancementRapport &avancer)
{
    Fichier fichier;
    {
        // 50 + 6 + three dates of 8 + 1 + 200 + 69 makes 350, the width of the records below, so a
        // change to one width has to be made up in the blanks.
        LigneFixe entete;
        entete.texte(p.NomRadio, 50);
        entete.texte(p.Code, 6);
        entete.fixe(jjmmaaaa(p.Premier));
        entete.fixe(jjmmaaaa(p.Dernier));
        entete.fixe(jjmmaaaa(p.Aujourdhui));
        entete.fixe(QStringLiteral("D"));
        entete.texte(p.Commentaire, 200);
        entete.blancs(69);
        fichier.ligne(entete.resultat());
    }

    // One group per title and play length.
    struct Groupe
    {
        qint64 plays = 0;
        qint64 derniere = 0;
    };
    // Keyed by the index in Titres and the length in seconds: a title played twice for 180 s and
    // once for 95 s makes two groups, of 2 plays and 1.
    std::map<std::pair<int, qint64>, Groupe> groupes;
    qint64 traites = 0;
    for (const TDiffusionDeclaree &d : donnees.Diffusions) {
        const TTitreDeclare &t = donnees.Titres[d.Titre];
        if (!estLue(d, t) || estEmission(t.Genre))
            continue;
        // Counted after the filter, which is the one TotalDeclaration applies for this kind, so
        // the last count equals its total.
        if (avancer && !avancer(++traites))
            return std::nullopt;
        Groupe &g = groupes[{d.Titre, d.Duree}];
        ++g.plays;
        g.derniere = std::max(g.derniere, d.Date);
    }

    // Ordered by their latest play, then by title and length so that equal
    // moments give the same file every time.
    struct Rang
    {
        qint64 derniere;
        qint64 titreId;
        qint64 duree;
        int titre;
        qint64 plays;
    };
    std::vector<Rang> ordre;
    ordre.reserve(groupes.size());
    for (const auto &[cle, g] : groupes)
        ordre.push_back({g.derniere, donnees.Titres[std::size_t(cle.first)].Id, cle.second, cle.first, g.plays});
    std::sort(ordre.begin(), ordre.end(), [](const Rang &a, const Rang &b) {
        return std::tie(a.derniere, a.titreId, a.duree) < std::tie(b.derniere, b.titreId, b.duree);
    });

    std::vector<TitreSCPP> titres(donnees.Titres.size());
    QString ligne;
    for (const Rang &r : ordre) {
        const TTitreDeclare &t = donnees.Titres[std::size_t(r.titre)];
        TitreSCPP &c = titres[std::size_t(r.titre)];
        // Kept apart because calcule is set just below, while the second half of the title's
        // strings further down still has to know that this is the first record.
        const bool premier = !c.calcule;
        if (premier) {
            c.calcule = true;
            c.nom = NormaliserTitre(t.Nom, true);
            c.artiste = NormaliserTitre(t.Artiste, true);
            c.ignore = c.nom.isEmpty() && c.artiste.isEmpty();
            // With nothing to put in the name field, none of the title's groups gives a line;
            // later groups stop at the test below.
            if (c.ignore)
                continue;
            LigneFixe avant(&journal, &t);
            avant.texte(t.Titre, 60, true, libelleTitre());
            avant.texte(t.Isrc, 12, false, libelleIsrc());
            c.avant = avant.resultat();
        }
        if (c.ignore)
            continue;
        // The length differs between the groups of one title, so columns 73-78 are built for each
        // record and not kept with the title.
        LigneFixe duree(&journal, &t);
        duree.nombre(r.duree, 6, libelleDuree());
        if (premier) {
            LigneFixe apres(&journal, &t);
            // The 40-character name field takes the last name, or the artist with a warning when
            // there is none. Both cannot be empty here, since such a title was ignored above.
            if (c.nom.isEmpty()) {
                journal.AjouterMessageRapport(TTypeMessageRapport::Avertissement,
                                              FormaterSansErreur(Texte(520), {libelleNom(), t.Titre}), t.Id);
                apres.texteNormalise(t.Artiste, c.artiste, 40, libelleNom());
            } else {
                apres.texteNormalise(t.Nom, c.nom, 40, libelleArtiste());
            }
            apres.texte(t.Prenom, 40, true, libellePrenom());
            apres.texte(t.Auteur, 40, true, libelleAuteur());
            apres.texte(t.Compositeur, 40, true, libelleCompositeur());
            apres.texte(t.Marque, 30, false, libelleMarque());
            apres.texte(t.Reference, 20, false, libelleReference());
            apres.nombre(t.CodeBarre, 13, libelleCodeBarre());
            c.apres = apres.resultat();
            LigneFixe fin(&journal, &t);
            fin.nombre(t.Rondelle, 2, libelleRondelle());
            fin.nombre(t.Piste, 2, libellePiste());
            fin.fixe(QStringLiteral("I"));
            fin.blancs(36);
            c.fin = fin.resultat();
        }
        ligne.clear();
        ligne.reserve(350);
        ligne += c.avant;
        ligne += duree.resultat();
        ligne += c.apres;
        // Columns 302-309, the other part that changes with the group: 12 plays give "00000012".
        // The pieces add up to 72 + 6 + 223 + 8 + 41 = 350.
        ligne += EcrireChamp(QString::number(r.plays), 8, true);
        ligne += c.fin;
        fichier.ligne(ligne);
    }

    // Given once per finished file, even when no record was written.
    journal.AjouterMessageRapport(
        TTypeMessageRapport::Conseil,
        FormaterSansErreur(Texte(537), {libelleIsrc(), libelleReference(), libelleCodeBarre()}));
    return fichier.octets();
}

} // namespace ondi
