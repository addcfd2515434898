// The SPPF declaration: ";" text, one line a play.
#include "history/declarations.h"

#include <vector>

#include "foundation/dates.h"
#include "history/declaration_lines.h"

namespace ondi {

using namespace declaration;

// --- SPPF -------------------------------------------------------------------------------

namespace {

// What an SPPF line holds of its title, quoted once per title.
struct TitreSPPF
{
    bool calcule = false;
    bool ecrit = false; // the title and the performer write as something
    QString milieu;     // the title to the ISRC, quoted, each followed by ";"
};

} // namespace

// One pass over the plays in their stored order, without grouping: a title's eight fields are
// built at its first play read and then reused, so only the date, time and length change between
// its lines. Returns nothing as soon as avancer answers false.
std::optional<QByteArray> EcrireDeclarationSPPF(const TDonneesDeclaration &donnees, const TParametresDeclaration &p,
                                                TJournalRapport &journal, const TAvancementRapport &avancer)
{
    Fichier fichier;
    {
        // Thirteen headings, matched by position with the lines below: date, time, length, a
        // constant 1, the eight title fields, then the period letter. Adding or moving one means
        // changing the line as well.
        const QStringList entete = {
            Texte(295),      Texte(125),           libelleDuree(),     Texte(500).replace(u'|', u' '),
            libelleTitre(),  libelleArtiste(),     libelleMarque(),    libelleReference(),
            libelleAuteur(), libelleCompositeur(), libelleCodeBarre(), libelleIsrc(),
            Texte(277)};
        QStringList champs;
        for (const QString &libelle : entete)
            champs << champCSV(libelle);
        fichier.ligne(champs.join(u';'));
    }

    const QString periode = champCSV(QString(LettrePeriodeSPPF(p.Premier, p.Dernier)));
    std::vector<TitreSPPF> titres(donnees.Titres.size());
    // The short date is the language's pattern: formatted once a day.
    qint64 jourPrecedent = -1;
    QString datePrecedente;
    qint64 traites = 0;
    QString ligne;
    for (const TDiffusionDeclaree &d : donnees.Diffusions) {
        const TTitreDeclare &t = donnees.Titres[d.Titre];
        // The genre is not tested here, unlike in SCPP: "EMI" and "EMS" plays are written and
        // counted, though TotalDeclaration leaves them out, so traites can pass the total. The
        // progress position is capped for that.
        if (!estLue(d, t))
            continue;
        if (avancer && !avancer(++traites))
            return std::nullopt;
        TitreSPPF &c = titres[std::size_t(d.Titre)];
        if (!c.calcule) {
            c.calcule = true;
            const QString titre = NormaliserTitre(t.Titre, false);
            // Trimmed so that a missing last or first name leaves no stray blank; the artist
            // stands in only when both give nothing.
            QString interprete = NormaliserTitre(rogner(t.Nom + u' ' + t.Prenom), false);
            if (interprete.isEmpty())
                interprete = NormaliserTitre(t.Artiste, false);
            c.ecrit = !titre.isEmpty() && !interprete.isEmpty();
            for (const QString &champ :
                 {titre, interprete, majusculesAZ(t.Marque), majusculesAZ(t.Reference), majusculesAZ(t.Auteur),
                  majusculesAZ(t.Compositeur), majusculesAZ(t.CodeBarre), majusculesAZ(t.Isrc)}) {
                c.milieu += champCSV(champ);
                c.milieu += u';';
            }
        }
        // Such a play has already been counted in traites. The test comes before the ISRC warning,
        // so a play that gives no line gives no warning either.
        if (!c.ecrit || d.Duree >= 86400)
            continue;
        if (t.Isrc.isEmpty())
            journal.AjouterMessageRapport(TTypeMessageRapport::Avertissement,
                                          FormaterSansErreur(Texte(520), {libelleIsrc(), t.Titre}), t.Id);
        // Plays come in time order, so a change of day number is enough to know when to format
        // again; out of order, the dates would still be right, only formatted more often.
        const qint64 jour = jourUnix(d.Date);
        if (jour != jourPrecedent) {
            jourPrecedent = jour;
            datePrecedente = champCSV(FormaterDate({}, false, false, DateHeureDepuisUnixLocale(d.Date))) + u';';
        }
        ligne.clear();
        ligne += datePrecedente;
        // Quoted by hand, as digits and ":" need no escaping: 215 s at 14:25:09 gives
        // "14:25:09";"215";"1"; and the title's fields follow directly.
        ligne += u'"' + heureMinuteSeconde(secondeDuJour(d.Date), QStringLiteral(":")) + QStringLiteral("\";\"");
        ligne += QString::number(d.Duree) + QStringLiteral("\";\"1\";");
        ligne += c.milieu;
        ligne += periode;
        fichier.ligne(ligne);
    }
    return fichier.octets();
}

} // namespace ondi
