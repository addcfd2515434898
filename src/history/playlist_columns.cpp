/*
 * Describes the playlist's columns, turns stored values into the text they show, and reads and
 * writes the saved column layout. The field number links it all: it indexes the names, captions,
 * declaration bits and masks, and it is what the layout text stores. TexteColonne formats a value
 * with its field's mask and takes labels from the shared Genres and Supports lists.
 * AnalyserColonnesPlaylist completes whatever layout it can read, TexteColonnesPlaylist writes one
 * back, and ColonneTriPlaylist finds the sort position from the ranks.
 */
#include "history/playlist_columns.h"

#include "foundation/dates.h"
#include "foundation/safe_format.h"
#include "foundation/texts.h"

#include <array>
#include <cstdlib>

namespace ondi {

namespace {

QList<TGenre> table(std::initializer_list<std::pair<const char *, const char *>> lignes)
{
    QList<TGenre> resultat;
    for (const auto &[code, libelle] : lignes)
        resultat.append({QString::fromLatin1(code), QString::fromUtf8(libelle)});
    return resultat;
}

// The position here is the field number, which the two tables below share and which saved layouts
// contain. Inserting a name in the middle would change what an existing layout text means.
constexpr std::array<const char *, kNombreColonnesPlaylist> kNomsChamps = {
    "traite",
    "artiste",
    "titre",
    "intro_timing",
    "duree",
    "nom",
    "prenom",
    "auteur",
    "compositeur",
    "marque",
    "interpretes_presents",
    "genre",
    "support",
    "isrc",
    "reference_commerciale",
    "code_barre",
    "rondelle",
    "piste",
    "id",
    "artiste_id",
};

// The caption's text number of each field; 0 for the hidden ones.
constexpr std::array<int, kNombreColonnesPlaylist> kTextesTitres = {
    423, 424, 236, 425, 426, 427, 428, 429, 430, 431, 432, 433, 434, 435, 436, 437, 438, 439, 0, 0,
};

// Two bits for each of the three declaration pages, the lower one for mandatory and the upper for
// optional, as TexteInfobulleColonne reads them. So 21 (binary 010101) is mandatory on all three,
// 42 (101010) optional on all three, and 17 (010001) mandatory on the first and third.
constexpr std::array<quint8, kNombreColonnesPlaylist> kDeclarations = {
    0, 17, 21, 0, 0, 4, 8, 10, 10, 20, 1, 1, 1, 42, 42, 8, 8, 8, 0, 0,
};

} // namespace

const QList<TGenre> &GenresDefaut()
{
    // The typographic apostrophes (U+2019) of some labels are kept: the
    // declarations are written with them.
    static const QList<TGenre> genres = table({
        {"ANN", "Annonce"},
        {"ANT", "Anthologie (construction personnalisée d'éléments préexistants)"},
        {"BA", "Musique de Bande annonce"},
        {"BAC", "Bande annonce chaîne (oeuvre audiovisuelle)"},
        {"CHR", "Chronique"},
        {"CHT", "Variété chantée"},
        {"COM", "Commentaire"},
        {"DBA", "Débat"},
        {"DEB", "Ouverture d'antenne"},
        {"DES", "Désannonce"},
        {"DOC", "Documentaire (préparé à l\u2019avance)"},
        {"DRA", "Dramatique"},
        {"EMI", "Émission"},
        {"EMS", "Suite de l\u2019émission"},
        {"ENT", "Entretien, interview"},
        {"ESS", "Essai"},
        {"EXT", "Extrait de film ou d\u2019émission"},
        {"FDS", "Fond sonore"},
        {"FEU", "Feuilleton, série"},
        {"GEN", "Générique (d\u2019émission ...)"},
        {"ILL", "Musique d'illustration sonore"},
        {"IND", "Indicatif"},
        {"JAZ", "Improvisation Jazz"},
        {"JIN", "Jingle"},
        {"LEC", "Lecture"},
        {"LYR", "Oeuvre lyrique (opéra, opérette)"},
        {"MAG", "Magazine"},
        {"MOR", "Musique originale film"},
        {"NWS", "Journal ou flash d\u2019informations"},
        {"ORC", "Variété instrumentale"},
        {"PAR", "Parodie"},
        {"POE", "Poème"},
        {"PRO", "Oeuvre littéraire (prose, roman, conte, nouvelle, ...)"},
        {"REC", "Récit (narration improvisée ou non, inspirée d'une oeuvre littéraire ou de faits préexistants)"},
        {"REP", "Reportage, Grand Reportage"},
        {"SPO", "Musique de sponsoring ou de Bilboard"},
        {"SYM", "Musique symphonique"},
        {"SKE", "Sketch"},
        {"THE", "Théâtre"},
        {"TEX", "Texte"},
        {"TP", "Texte de présentation"},
    });
    return genres;
}

const QList<TGenre> &SupportsDefaut()
{
    static const QList<TGenre> supports = table({
        {"D", "Direct"},
        {"F", "Fichier numérique"},
        {"K", "Karaoké"},
        {"M", "Magnétophone (oeuvre de commande non éditée phonographiquement)"},
        {"P", "Phonogramme du commerce (disque, cassette, compact, ...)"},
        {"R", "Réseau"},
        {"N", "Autre"},
    });
    return supports;
}

// The list in use, which starts as a copy of the defaults. It is returned by modifiable reference,
// so a change made by a caller shows in the next TexteColonne, while GenresDefaut stays as it was.
// Nothing here locks it.
QList<TGenre> &Genres()
{
    static QList<TGenre> genres = GenresDefaut();
    return genres;
}

QList<TGenre> &Supports()
{
    static QList<TGenre> supports = SupportsDefaut();
    return supports;
}

// Compares codes without case and gives an empty text for an unknown one, unlike libelleOuPremier
// below.
QString LibelleCode(const QString &code, const QList<TGenre> &table)
{
    for (const TGenre &g : table)
        if (g.Code.compare(code, Qt::CaseInsensitive) == 0)
            return g.Libelle;
    return {};
}

QString NomChampPlaylist(int champ)
{
    if (champ < 0 || champ >= kNombreColonnesPlaylist)
        return {};
    return QString::fromLatin1(kNomsChamps[std::size_t(champ)]);
}

QList<TTypeColumnObject> ColonnesPlaylist()
{
    QList<TTypeColumnObject> colonnes;
    for (int j = 0; j < kNombreColonnesPlaylist; ++j) {
        TTypeColumnObject c;
        c.Colonne = j;
        c.Declarations = kDeclarations[std::size_t(j)];
        if (const int numero = kTextesTitres[std::size_t(j)]; numero > 0)
            c.Titre = Texte(numero);
        if (j == kColonneArtiste || j == kColonneNom || j == kColonnePrenom)
            c.Groupe = Texte(235);
        colonnes.append(c);
    }
    return colonnes;
}

const QList<TMaskInfos> &MasquesColonnes()
{
    static const QList<TMaskInfos> masques = [] {
        // The list is sized for all fields at once, so that TexteColonne can index it by any valid
        // field; those not set below keep a default-constructed mask.
        QList<TMaskInfos> m(kNombreColonnesPlaylist);
        m[kColonneDuree] = {QStringLiteral("00:00:00;1;0"), QStringLiteral("00:00:00"), QStringLiteral("00:00:00")};
        m[kColonneIsrc] = {QStringLiteral(">LL-AAA-00-00000;1;_"), QStringLiteral("__-___-__-_____"), QString()};
        m[kColonneCodeBarre] = {QStringLiteral("!0\\-000000\\-000000;1;0"), QStringLiteral("0-000000-000000"),
                                QString()};
        return m;
    }();
    return masques;
}

namespace {

// Cuts the value into pieces of the given lengths: with 2, 3, 2 and 5, "ABCDE1234567" gives
// "AB-CDE-12-34567". Characters beyond the sum of the lengths would be lost, so the callers check
// the size first.
QString grouper(const QString &valeur, std::initializer_list<int> longueurs)
{
    QStringList groupes;
    int debut = 0;
    for (int n : longueurs) {
        groupes.append(valeur.mid(debut, n));
        debut += n;
    }
    return groupes.join(u'-');
}

// An unknown code shows the first label of the list, so with the default genres it reads as
// "Annonce". Only an empty list gives an empty text.
QString libelleOuPremier(const QString &code, const QList<TGenre> &table)
{
    for (const TGenre &g : table)
        if (g.Code.compare(code, Qt::CaseInsensitive) == 0)
            return g.Libelle;
    return table.isEmpty() ? QString() : table.first().Libelle;
}

} // namespace

QString TexteColonne(const QString &valeur, int colonne, const TMaskInfos &masque)
{
    // An empty value takes the mask's Defaut, whereas a value that is present but unusable takes
    // its Vide in the cases below, such as a duration of 0 or an ISRC that is not 12 characters
    // long.
    if (valeur.isEmpty())
        return masque.Defaut;
    switch (colonne) {
    case kColonneDuree: {
        bool ok = false;
        const qint64 secondes = valeur.toLongLong(&ok);
        return ok && secondes > 0 ? FormaterDuree(secondes, true, true) : masque.Vide;
    }
    case kColonneGenre:
        return libelleOuPremier(valeur, Genres());
    case kColonneSupport:
        return libelleOuPremier(valeur, Supports());
    case kColonneIsrc:
        return valeur.size() == 12 ? grouper(valeur, {2, 3, 2, 5}) : masque.Vide;
    case kColonneCodeBarre:
        return valeur.size() == 13 ? grouper(valeur, {1, 6, 6}) : masque.Vide;
    default:
        return valeur;
    }
}

QString TexteColonne(const QString &valeur, int colonne)
{
    // The range is checked before the mask is looked up, since indexing the list outside its
    // bounds is not allowed.
    if (colonne < 0 || colonne >= kNombreColonnesPlaylist)
        return valeur;
    return TexteColonne(valeur, colonne, MasquesColonnes()[colonne]);
}

QString TexteInfobulleColonne(quint8 declarations, const QString &pageSacem, const QString &pageScpp,
                              const QString &pageSppf)
{
    const QString pages[] = {pageSacem, pageScpp, pageSppf};
    auto ligne = [&](int decalage, int texte) -> QString {
        QStringList noms;
        for (int i = 0; i < 3; ++i)
            if (declarations & (1 << (2 * i + decalage)))
                noms.append(pages[i]);
        if (noms.isEmpty())
            return {};
        return FormaterSansErreur(Texte(512), {Texte(texte), noms.join(QStringLiteral(", "))});
    };
    const QString obligatoire = ligne(0, 513);
    const QString facultatif = ligne(1, 514);
    // The dashes and the blank line appear only when there are two lines to separate; a single
    // line stands bare, and a field without any bit gives an empty text.
    if (!obligatoire.isEmpty() && !facultatif.isEmpty())
        return QStringLiteral("- ") + obligatoire + QStringLiteral("\n\n- ") + facultatif;
    return obligatoire.isEmpty() ? facultatif : obligatoire;
}

int LargeurColonneDefaut(int champ)
{
    return champ == kColonneTraite ? 70 : 150;
}

// Reads entries of the form field*width/rank\, in display order: "1*200/2\" puts field 1 first,
// 200 wide, with rank 2. Whatever the text holds, the result has one entry per field: unreadable
// or repeated entries leave their position open, and the second loop fills it with a field not yet
// used.
QList<TValeurs> AnalyserColonnesPlaylist(const QString &texte, int largeurMin, int largeurMax)
{
    constexpr int n = kNombreColonnesPlaylist - 1;
    constexpr int dernier = kDerniereColonneVisiblePlaylist;
    QList<TValeurs> entrees(kNombreColonnesPlaylist);
    std::array<bool, kNombreColonnesPlaylist> utilise{};
    // When the two limits cross, largeurMin wins: limits of 50 and 30 give 50.
    auto limiterLargeur = [&](int largeur) { return qMax(largeurMin, qMin(largeur, largeurMax)); };

    QString reste = texte;
    for (int j = 0; j <= dernier && reste.contains(u'*'); ++j) {
        const qsizetype etoile = reste.indexOf(u'*');
        const qsizetype barre = reste.indexOf(u'/');
        const qsizetype oblique = reste.indexOf(u'\\');
        // Separators missing or out of order end the reading, since the start of the next entry
        // can no longer be trusted. The entries already read are kept.
        if (barre < 0 || oblique < 0 || etoile > barre || barre > oblique)
            break;
        const QString champTexte = reste.left(etoile);
        const QString largeurTexte = reste.mid(etoile + 1, barre - etoile - 1);
        const QString rangTexte = reste.mid(barre + 1, oblique - barre - 1);
        // The entry is removed before it is checked, so that each continue below goes on with the
        // next one instead of meeting the same text again.
        reste = reste.mid(oblique + 1);

        bool ok = false;
        int champ = champTexte.toInt(&ok);
        if (!ok)
            continue; // left to the filling below
        // The hidden id columns have fixed places: a movable entry never
        // takes them, so a hand-edited text cannot show them or lose a field.
        champ = qBound(0, champ, dernier);
        // The first entry for a field wins. Marking it used here is what keeps a field from
        // appearing twice in the layout.
        if (utilise[std::size_t(champ)])
            continue;
        utilise[std::size_t(champ)] = true;
        TValeurs &e = entrees[j];
        e.Champ = champ;
        const int largeur = largeurTexte.toInt(&ok);
        e.Largeur = limiterLargeur(ok ? largeur : LargeurColonneDefaut(champ));
        const int rang = rangTexte.toInt(&ok);
        // A rank may be negative, so it is bounded on both sides. An unreadable one becomes the
        // field's own default, 3 for field 2.
        e.Rang = ok ? qBound(-n, rang, n) : champ + 1;
    }

    for (int j = 0; j <= dernier; ++j) {
        TValeurs &e = entrees[j];
        // A negative Champ marks a position the text did not fill, which relies on TValeurs
        // starting out with one.
        if (e.Champ >= 0)
            continue;
        int k = 0;
        // This stops within the visible fields, because each filled position has used exactly one
        // of them and an open position therefore leaves one free. After "3*100/1\" alone, position
        // 0 holds field 3 and the next ones take 0, 1, 2, then 4.
        while (utilise[std::size_t(k)])
            ++k;
        utilise[std::size_t(k)] = true;
        e.Champ = k;
        e.Largeur = LargeurColonneDefaut(k);
        // traite, which sorts nothing useful, comes after every other field.
        e.Rang = k == 0 ? n + 1 : k + 1;
    }
    // Both loops stop at the last visible column, so the hidden ids are set here, at the positions
    // equal to their field numbers, whatever the text said.
    entrees[kColonneId] = {kColonneId, kColonneId, 0};
    entrees[kColonneArtisteId] = {kColonneArtisteId, kColonneArtisteId, 0};
    return entrees;
}

// Writes the form that AnalyserColonnesPlaylist reads. The hidden entries are written too, but the
// reader stops before them when the text holds all the visible ones.
QString TexteColonnesPlaylist(const QList<TValeurs> &entrees)
{
    QString texte;
    for (const TValeurs &e : entrees)
        texte += QStringLiteral("%1*%2/%3\\").arg(e.Champ).arg(e.Largeur).arg(e.Rang);
    return texte;
}

// Returns the position, not the field, of the rank nearest to zero, whatever its sign: ranks 3, -1
// and 2 give position 1. The first of equal ranks wins, and an empty list gives -1, which the
// caller must not use as an index.
int ColonneTriPlaylist(const QList<TValeurs> &entrees)
{
    int meilleure = -1;
    for (int j = 0; j < entrees.size(); ++j)
        if (meilleure < 0 || std::abs(entrees[j].Rang) < std::abs(entrees[meilleure].Rang))
            meilleure = j;
    return meilleure;
}

} // namespace ondi
