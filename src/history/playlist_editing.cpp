/*
 * Turns what is typed in the titles grid into database values in two stages. The conversion and
 * decision functions in the first half work from their arguments and run no SQL; the storing
 * functions further down take text that is already converted, coerce it to the column's type and
 * write it. An alias change goes through PorteeAlias, then, once any question to the user is
 * settled, through DecisionAlias, whose action tells which write is wanted. In the statements,
 * table and column names come from constants and NomChampPlaylist, while typed text is passed as a
 * bound parameter. Functions that insert read the new id straight after their own insert and use
 * it for the next row.
 */
#include "history/playlist_editing.h"

#include "foundation/database.h"
#include "foundation/safe_format.h"
#include "foundation/texts.h"

#include <QRegularExpression>

namespace ondi {

namespace {

// Accepts ASCII digits alone, so the later toInt calls see no sign, blank or digit of another
// script. An empty view fails, which is how a missing part of a duration gets rejected.
bool chiffres(QStringView t)
{
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// ASCII letters only: an accented letter, which QChar::isLetter would accept, is refused in an
// ISRC.
bool lettre(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

} // namespace

// --- Typed values ------------------------------------------------------------------

TValeurSaisie ValeurColonne(const QString &texte, int colonne, const TMaskInfos &masque, const QList<TGenre> &table)
{
    const QString t = texte.trimmed();
    // Handled before the empty test, so an emptied genre or support is looked up like any other
    // label and is invalid unless the table has an empty label. With the default empty table every
    // label is invalid. When two entries share a label, the first one's code is returned.
    if (colonne == kColonneGenre || colonne == kColonneSupport) {
        for (const TGenre &g : table)
            if (g.Libelle.compare(t, Qt::CaseInsensitive) == 0)
                return {g.Code.trimmed(), true};
        return {};
    }
    // An untouched mask counts as an emptied cell: the result is valid with an empty value, unlike
    // the invalid result of the failed checks below.
    if (t.isEmpty() || (!masque.Vide.isEmpty() && t.compare(masque.Vide, Qt::CaseInsensitive) == 0))
        return {QString(), true};
    switch (colonne) {
    case kColonneDuree: {
        // The parts are read by position once the colons are gone: 01:02:03 becomes 010203, then 1
        // * 3600 + 2 * 60 + 3 = 3723. The string needs its own variable because the three views
        // point into it.
        const QString s = QString(t).remove(u':');
        const QStringView h = QStringView(s).mid(0, 2), m = QStringView(s).mid(2, 2), sec = QStringView(s).mid(4, 2);
        if (!chiffres(h) || !chiffres(m) || !chiffres(sec))
            return {};
        const int minutes = m.toInt(), secondes = sec.toInt();
        if (minutes > 59 || secondes > 59)
            return {};
        return {QString::number(h.toLongLong() * 3600 + minutes * 60 + secondes), true};
    }
    case kColonneIsrc: {
        const QString s = QString(t).remove(u'-');
        // The length is tested first, as the indexing here and in the loop below relies on 12
        // characters being there.
        if (s.size() != 12 || !lettre(s[0]) || !lettre(s[1]))
            return {};
        for (int i = 2; i < 5; ++i)
            if (!lettre(s[i]) && !(s[i] >= u'0' && s[i] <= u'9'))
                return {};
        // With the length fixed at 12, the part from index 5 is exactly the 7 final digits.
        if (!chiffres(QStringView(s).mid(5)))
            return {};
        return {s.toUpper(), true};
    }
    case kColonneCodeBarre: {
        const QString s = QString(t).remove(u'-');
        if (s.size() != 13 || !chiffres(s))
            return {};
        return {s, true};
    }
    default:
        // Returns the text as typed, with its outer blanks, not the trimmed copy used for the
        // checks.
        return {texte, true};
    }
}

QString ValeurIntroTiming(const QString &texte, QChar separateur)
{
    // The typed digits are rounded as decimals, never through a binary
    // double (12.25 must go to 12.2, 12.35 to 12.4).
    static const QRegularExpression forme(QStringLiteral("^([+-]?)(\\d*)(?:[.,](\\d*))?$"));
    QString t = texte.trimmed();
    if (separateur != u'.' && separateur != u',')
        t.replace(separateur, u'.');
    const QRegularExpressionMatch m = forme.match(t);
    // The pattern lets both digit groups be empty, so a lone separator or sign matches and has to
    // be caught here. A minus sign gives 0 whatever digits follow.
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0) || m.captured(1) == u'-')
        return QStringLiteral("0");
    QString entier = m.captured(2);
    // Leading zeros go first so that the length test below measures the real size: 007 is 7, not a
    // three-digit number.
    while (entier.size() > 1 && entier.startsWith(u'0'))
        entier.remove(0, 1);
    // The length is checked before toInt because a very long number would overflow, and toInt
    // would then return 0 instead of leading to the upper limit.
    if (entier.size() > 2 || entier.toInt() >= 60)
        return QStringLiteral("60");
    // From here the value is counted in whole tenths. An empty integer part converts to 0, so .5
    // gives 5 tenths and the text 0.5.
    int dixiemes = entier.toInt() * 10;
    const QString fraction = m.captured(3);
    if (!fraction.isEmpty()) {
        const int dixieme = fraction[0].digitValue();
        dixiemes += dixieme;
        const QString reste = fraction.mid(1);
        if (!reste.isEmpty()) {
            const int premier = reste[0].digitValue();
            // Any non-zero digit after the second decimal puts the value above the exact half:
            // 12.251 goes up to 12.3, while 12.250 stays a tie and goes to the even 12.2.
            const bool audela = QStringView(reste).mid(1).contains(QRegularExpression(QStringLiteral("[1-9]")));
            // On a tie the tenth goes up only when it is odd: 12.35 has tenth 3 and becomes 124
            // tenths, 12.25 has tenth 2 and stays at 122. The carry into the integer part needs no
            // extra step: 59.96 is 599 tenths plus one, written as 60.
            if (premier > 5 || (premier == 5 && (audela || dixieme % 2 == 1)))
                ++dixiemes;
        }
    }
    dixiemes = std::min(dixiemes, 600);
    if (dixiemes % 10 == 0)
        return QString::number(dixiemes / 10);
    return QStringLiteral("%1.%2").arg(dixiemes / 10).arg(dixiemes % 10);
}

// The lower limit is applied after the failed conversion is set to 0, so unreadable or overflowing
// text gives 0 for a track but 1 for a disc.
qint64 ValeurNumero(const QString &texte, int colonne)
{
    bool ok = false;
    qint64 n = texte.trimmed().toLongLong(&ok);
    if (!ok)
        n = 0;
    return std::max<qint64>(n, colonne == kColonneRondelle ? 1 : 0);
}

// --- Alias changes -------------------------------------------------------------------

TPorteeAlias PorteeAlias(const QString &nouveau, int titresArtiste)
{
    // Tested before the count, so "*" leads to this title alone even when the artist has a single
    // title.
    if (nouveau == QLatin1String("*"))
        return TPorteeAlias::CeTitre;
    return titresArtiste > 1 ? TPorteeAlias::Demander : TPorteeAlias::Artiste;
}

// Demander is not told apart from Artiste here and takes the whole-artist branch, so the user's
// answer must replace it before the call. titreIdentiqueChezArtiste matters only when one title is
// linked to an existing artist.
TDecisionAlias DecisionAlias(TPorteeAlias portee, bool artisteExistant, bool titreIdentiqueChezArtiste)
{
    if (portee == TPorteeAlias::CeTitre) {
        if (artisteExistant)
            return {TActionAlias::LierAArtiste, titreIdentiqueChezArtiste ? 273 : 0};
        return {TActionAlias::NouvelArtiste, 0};
    }
    if (artisteExistant)
        return {TActionAlias::FusionnerArtiste, 272};
    return {TActionAlias::RenommerArtiste, 0};
}

// --- The popup menu ---------------------------------------------------------------------

QString GuillemetsPlaylist(const QString &valeur, const QString &vide)
{
    const QString t = valeur.trimmed();
    if (t.isEmpty())
        return vide;
    // Menu captions take a single ampersand as a shortcut marker and show a doubled one as a plain
    // ampersand.
    return u'"' + QString(t).replace(u'&', QStringLiteral("&&")) + u'"';
}

QString RemplirPlaylist(const QString &texte, const QString &valeurCitee)
{
    QString r = QString(texte).replace(u'%', valeurCitee);
    // Repeated because one pass over four blanks still leaves two. An empty quoted value leaves a
    // blank on each side of the removed percent sign, and this closes the gap; double blanks
    // inside the value are reduced too.
    while (r.contains(QStringLiteral("  ")))
        r.replace(QStringLiteral("  "), QStringLiteral(" "));
    return r;
}

QList<TElementPopupPlaylist> ElementsPopupPlaylist(const TContextePopupPlaylist &c)
{
    const int k = c.Colonne;
    const bool plusieurs = c.LignesSelectionnees > 1;
    const bool une = c.LignesSelectionnees == 1;
    auto parmi = [k](std::initializer_list<int> kinds) {
        return std::find(kinds.begin(), kinds.end(), k) != kinds.end();
    };

    QString copie;
    // These two columns hold a check, so the caption depends on whether the reference value is
    // non-zero instead of quoting it; empty or unreadable text counts as unchecked.
    if (k == kColonneTraite || k == kColonneInterpretesPresents)
        copie = Texte(c.ValeurReference.trimmed().toLongLong() != 0 ? 475 : 476);
    else if (k == kColonneTitre)
        copie = RemplirPlaylist(Texte(455), GuillemetsPlaylist(c.TexteReference));
    else
        copie = RemplirPlaylist(Texte(445), GuillemetsPlaylist(c.TexteReference));

    const QString nom = GuillemetsPlaylist(c.LegendeNom), prenom = GuillemetsPlaylist(c.LegendePrenom);
    // The list order is the menu order, which differs from the item numbers, so entries should be
    // identified by Nom. The bare numbers given to parmi are column kinds and must follow the enum
    // if it is ever renumbered.
    return {
        {QStringLiteral("MenuPlaylist_Item2"), Texte(443), k == kColonneDuree},
        {QStringLiteral("MenuPlaylist_Item1"), copie, plusieurs && !parmi({1, 3, 4, 5, 6, 13})},
        {QStringLiteral("MenuPlaylist_Item0"), RemplirPlaylist(Texte(456), GuillemetsPlaylist(c.AliasReference)),
         plusieurs && c.MultiArtistes},
        {QStringLiteral("MenuPlaylist_Item7"), Texte(286), une},
        {QStringLiteral("MenuPlaylist_Item10"), FormaterSansErreur(Texte(498), {prenom, nom}), k == kColonneArtiste},
        {QStringLiteral("MenuPlaylist_Item9"), FormaterSansErreur(Texte(498), {nom, prenom}), k == kColonneArtiste},
        {QStringLiteral("MenuPlaylist_Item12"), Texte(447), parmi({5, 6, 7, 8})},
        {QStringLiteral("MenuPlaylist_Item6"), Texte(449), true},
        {QStringLiteral("MenuPlaylist_Item11"), Texte(529),
         k != kColonneIntroTiming && k != kColonneInterpretesPresents},
        {QStringLiteral("MenuPlaylist_Item5"), Texte(451), true},
        {QStringLiteral("MenuPlaylist_Item8"), Texte(496),
         parmi({1, 5, 6}) && c.AliasCourant != QLatin1String("*") && une},
        {QStringLiteral("MenuPlaylist_Item3"), Texte(454), true},
        {QStringLiteral("MenuPlaylist_Item4"), Texte(759), parmi({1, 2, 5, 6})},
    };
}

// --- Storing -----------------------------------------------------------------------

namespace {

const QString kTitres = QStringLiteral("diffusion_playlist_titres");
const QString kArtistes = QStringLiteral("diffusion_playlist_artistes");

} // namespace

bool EnregistrerChampTitre(qint64 titreId, int champ, const QString &valeur)
{
    QVariant v;
    switch (champ) {
    case kColonneTraite:
    case kColonneInterpretesPresents:
        // Any positive number is stored as 1; zero, negative or unreadable text is stored as 0.
        v = std::clamp<qint64>(valeur.trimmed().toLongLong(), 0, 1);
        break;
    case kColonneDuree:
    case kColonneRondelle:
    case kColonnePiste:
        // Text ranks above every number in SQLite: an emptied duration is 0.
        v = valeur.trimmed().toLongLong();
        break;
    case kColonneIntroTiming:
        v = valeur.toDouble();
        break;
    case kColonneTitre:
    case kColonneAuteur:
    case kColonneCompositeur:
    case kColonneMarque:
    case kColonneGenre:
    case kColonneSupport:
    case kColonneIsrc:
    case kColonneReferenceCommerciale:
    case kColonneCodeBarre:
        v = valeur;
        break;
    default:
        // The artist's columns and both ids end here, before any statement is built.
        return false;
    }
    const QString nom = NomChampPlaylist(champ);
    if (champ == kColonneIntroTiming)
        Executer(QStringLiteral("UPDATE `%1` SET `%2` = ? WHERE `id` = ?").arg(kTitres, nom), {v, titreId});
    else
        Executer(QStringLiteral("UPDATE `%1` SET `%2` = ?, `transmis` = 0 WHERE `id` = ?").arg(kTitres, nom),
                 {v, titreId});
    // True means that the field was accepted; whether a row with this id existed is not checked.
    return true;
}

bool EnregistrerChampArtiste(qint64 artisteId, int champ, const QString &valeur)
{
    // These three fields live in the artist's row, so one write changes what is shown for every
    // title linked to that artist.
    if (champ != kColonneArtiste && champ != kColonneNom && champ != kColonnePrenom)
        return false;
    Executer(QStringLiteral("UPDATE `%1` SET `%2` = ? WHERE `id` = ?").arg(kArtistes, NomChampPlaylist(champ)),
             {valeur, artisteId});
    return true;
}

int NombreTitresArtiste(qint64 artisteId)
{
    return ValeurUnique(QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE `artiste_id` = ?").arg(kTitres), {artisteId})
        .toInt();
}

qint64 ArtisteNomme(const QString &texte, qint64 sauf)
{
    // A sauf of 0 leaves out no row as long as ids start at 1, which is how AjouterTitrePlaylist
    // searches among all artists. Without an ORDER BY, which of several namesakes is returned is
    // unspecified.
    return ValeurUnique(
               QStringLiteral("SELECT `id` FROM `%1` WHERE `artiste` = ? AND `id` <> ? LIMIT 1").arg(kArtistes),
               {texte, sauf})
        .toLongLong();
}

qint64 TitreDeLArtiste(qint64 artisteId, const QString &titre, qint64 sauf)
{
    return ValeurUnique(
               QStringLiteral("SELECT `id` FROM `%1` WHERE `artiste_id` = ? AND `titre` = ? AND `id` <> ? LIMIT 1")
                   .arg(kTitres),
               {artisteId, titre, sauf})
        .toLongLong();
}

qint64 LierTitreANouvelArtiste(qint64 titreId, const QString &alias)
{
    Transaction transaction;
    Executer(QStringLiteral("INSERT INTO `%1` (`artiste`) VALUES (?)").arg(kArtistes), {alias});
    // Must be read before any other insert, or it would give the id of another row.
    const qint64 artisteId = DernierIdInsere();
    Executer(QStringLiteral("UPDATE `%1` SET `artiste_id` = ?, `transmis` = 0 WHERE `id` = ?").arg(kTitres),
             {artisteId, titreId});
    if (!transaction.valider())
        throw ErreurBase(QStringLiteral("the title could not be moved to its new artist"));
    return artisteId;
}

QString TexteProvisoire(const QString &legende, const TTirageLettres &lettres)
{
    return legende + QStringLiteral(" (") + lettres(8) + u')';
}

TNouveauTitre AjouterTitrePlaylist(const std::optional<TNouveauTitre> &artiste, const QString &recherche,
                                   const TTirageLettres &lettres)
{
    const QString cherche = recherche.trimmed();
    QString dernieres;
    // Keeps the drawn letters in dernieres, which TexteProvisoire does not do, so that a new
    // artist and its first title can share them.
    auto provisoire = [&](int legende) {
        dernieres = lettres(8);
        return Texte(legende) + QStringLiteral(" (") + dernieres + u')';
    };
    TNouveauTitre t;
    Transaction transaction;
    if (artiste) {
        t.ArtisteId = artiste->ArtisteId;
        t.Artiste = artiste->Artiste;
        t.Nom = artiste->Nom;
        t.Prenom = artiste->Prenom;
        t.Titre = cherche.isEmpty() ? provisoire(236) : cherche;
        // A typed title that is already taken is replaced by a placeholder, then redrawn until it
        // is free. lettres must vary its result, or a taken placeholder would keep this loop
        // running.
        while (TitreDeLArtiste(t.ArtisteId, t.Titre, 0) > 0)
            t.Titre = provisoire(236);
    } else {
        // Without a current row the search text names the artist, and the title gets a placeholder
        // in any case.
        t.Artiste = cherche.isEmpty() ? provisoire(235) : cherche;
        while (ArtisteNomme(t.Artiste, 0) > 0)
            t.Artiste = provisoire(235);
        Executer(QStringLiteral("INSERT INTO `%1` (`artiste`, `nom`, `prenom`) VALUES (?, '', '')").arg(kArtistes),
                 {t.Artiste});
        t.ArtisteId = DernierIdInsere();
        // The new title shares the letters of its new artist when it has some.
        t.Titre = dernieres.isEmpty() ? provisoire(236) : Texte(236) + QStringLiteral(" (") + dernieres + u')';
    }
    Executer(QStringLiteral("INSERT INTO `%1` (`titre`, `artiste_id`) VALUES (?, ?)").arg(kTitres),
             {t.Titre, t.ArtisteId});
    t.Id = DernierIdInsere();
    if (!transaction.valider())
        throw ErreurBase(QStringLiteral("the new title could not be stored"));
    return t;
}

} // namespace ondi
