#include "history/declarations.h"

#include "foundation/dates.h"
#include "foundation/encodings.h"
#include "foundation/safe_format.h"
#include "foundation/text_routines.h"
#include "foundation/texts.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace ondi {

namespace {

// --- Texts -------------------------------------------------------------------

// The column captions the messages name the fields by.
QString libelleTitre()
{
    return Texte(236);
}
QString libelleArtiste()
{
    return Texte(235);
}
QString libelleDuree()
{
    return Texte(426);
}
QString libelleNom()
{
    return Texte(427);
}
QString libellePrenom()
{
    return Texte(428);
}
QString libelleAuteur()
{
    return Texte(429);
}
QString libelleCompositeur()
{
    return Texte(430);
}
QString libelleMarque()
{
    return Texte(431);
}
QString libelleGenre()
{
    return Texte(433);
}
QString libelleIsrc()
{
    return Texte(435);
}
QString libelleReference()
{
    return Texte(436);
}
QString libelleCodeBarre()
{
    return Texte(437);
}
QString libelleRondelle()
{
    return Texte(438);
}
QString libellePiste()
{
    return Texte(439);
}

// Characters, not UTF-16 units: a surrogate pair counts once.
qsizetype nombreCaracteres(const QString &texte)
{
    qsizetype n = texte.size();
    for (const QChar c : texte) {
        if (c.isLowSurrogate())
            --n;
    }
    return n;
}

// Blanks and control characters off both ends, as the stored names were
// trimmed when they were typed.
QString rogner(const QString &texte)
{
    qsizetype debut = 0;
    qsizetype fin = texte.size();
    while (debut < fin && texte.at(debut).unicode() <= 32)
        ++debut;
    while (fin > debut && texte.at(fin - 1).unicode() <= 32)
        --fin;
    return texte.mid(debut, fin - debut);
}

// Only a to z: the SPPF values keep their accents.
QString majusculesAZ(const QString &texte)
{
    QString resultat = texte;
    for (QChar &c : resultat) {
        if (c >= u'a' && c <= u'z')
            c = QChar(char16_t(c.unicode() - 32));
    }
    return resultat;
}

// Already what NormaliserTitre makes of it (without numerals): the dates,
// times and counts of every line.
bool estNormalise(const QString &texte)
{
    QChar precedent;
    for (const QChar c : texte) {
        const bool garde = c == u' ' || c == u'\'' || c == u'-' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
        if (!garde || (c == u' ' && precedent == u' '))
            return false;
        precedent = c;
    }
    return true;
}

bool estEmission(const QString &genre)
{
    return genre == QLatin1String("EMI") || genre == QLatin1String("EMS");
}

// --- Moments (local Unix seconds broken down as UTC) ---------------------------

qint64 jourUnix(qint64 t)
{
    return t >= 0 ? t / 86400 : -((-t + 86399) / 86400);
}

QDate dateDe(qint64 t)
{
    return QDate::fromJulianDay(jourUnix(t) + 2440588);
}

qint64 secondeDuJour(qint64 t)
{
    return t - jourUnix(t) * 86400;
}

QString deuxChiffres(qint64 n)
{
    return QString::number(n).rightJustified(2, u'0');
}

QString aaaammjj(qint64 t)
{
    const QDate d = dateDe(t);
    return QString::number(d.year()).rightJustified(4, u'0') + deuxChiffres(d.month()) + deuxChiffres(d.day());
}

QString jjmmaaaa(qint64 t)
{
    const QDate d = dateDe(t);
    return deuxChiffres(d.day()) + deuxChiffres(d.month()) + QString::number(d.year()).rightJustified(4, u'0');
}

QString heureMinuteSeconde(qint64 secondes, const QString &separateur)
{
    return deuxChiffres(secondes / 3600) + separateur + deuxChiffres(secondes / 60 % 60) + separateur
        + deuxChiffres(secondes % 60);
}

// --- Fixed-width lines ------------------------------------------------------------

// A normalised value at its width: see EcrireChamp.
QString cadrer(const QString &v, int largeur, bool numerique);
// What EcrireChamp writes of a value before it sets it to its width.
QString normaliserChamp(const QString &valeur, bool romains);

// Appends what cadrer(v, largeur, numerique) makes, without the temporaries.
void ajouterCadre(QString &ligne, QStringView v, int largeur, bool numerique)
{
    if (v.size() >= largeur) {
        ligne += numerique ? v.right(largeur) : v.left(largeur);
        return;
    }
    const QChar remplissage = numerique ? u'0' : u' ';
    if (!numerique)
        ligne += v;
    for (qsizetype i = v.size(); i < largeur; ++i)
        ligne += remplissage;
    if (numerique)
        ligne += v;
}

// One line of a fixed-width layout, with the title its warnings name.
class LigneFixe
{
public:
    LigneFixe(TJournalRapport *journal = nullptr, const TTitreDeclare *titre = nullptr)
        : m_journal(journal)
        , m_titre(titre)
    {
    }

    void texte(const QString &valeur, int largeur, bool romains = false, const QString &libelle = {})
    {
        champ(valeur, largeur, false, romains, libelle);
    }
    void nombre(const QString &valeur, int largeur, const QString &libelle = {})
    {
        champ(valeur, largeur, true, false, libelle);
    }
    void nombre(qint64 valeur, int largeur, const QString &libelle = {})
    {
        champ(QString::number(valeur), largeur, true, false, libelle);
    }
    // A constant already in its written form (what EcrireChamp would make of
    // it): blanks, zeros and the layouts' fixed letters.
    void fixe(const QString &valeur) { m_texte += valeur; }
    void blancs(int largeur) { remplir(largeur, u' '); }
    void zeros(int largeur) { remplir(largeur, u'0'); }
    void reserver(qsizetype taille) { m_texte.reserve(taille); }

    const QString &resultat() const { return m_texte; }

    // A text field whose value was already normalised by the caller.
    void texteNormalise(const QString &valeur, const QString &normalise, int largeur, const QString &libelle)
    {
        avertir(valeur, largeur, libelle);
        ajouterCadre(m_texte, normalise, largeur, false);
    }

private:
    void champ(const QString &valeur, int largeur, bool numerique, bool romains, const QString &libelle)
    {
        avertir(valeur, largeur, libelle);
        ajouterCadre(m_texte, normaliserChamp(valeur, romains), largeur, numerique);
    }
    void remplir(int largeur, QChar c)
    {
        for (int i = 0; i < largeur; ++i)
            m_texte += c;
    }
    void avertir(const QString &valeur, int largeur, const QString &libelle)
    {
        if (m_journal && m_titre && !libelle.isEmpty() && nombreCaracteres(valeur) > largeur)
            m_journal->AjouterMessageRapport(TTypeMessageRapport::Avertissement,
                                             FormaterSansErreur(Texte(521), {libelle, m_titre->Titre, largeur}),
                                             m_titre->Id);
    }

    TJournalRapport *m_journal;
    const TTitreDeclare *m_titre;
    QString m_texte;
};

// A text as the files hold it, in Windows-1252. Each character is written
// on its own, so pieces written apart join into the bytes of the whole line
// (a piece never ends inside a surrogate pair).
QByteArray octetsFichier(const QString &texte)
{
    // The fixed-width fields are plain ASCII, which Latin-1 writes as
    // Windows-1252 does, many times faster.
    const bool ascii = std::all_of(texte.cbegin(), texte.cend(), [](QChar c) { return c.unicode() < 0x80; });
    return ascii ? texte.toLatin1() : VersAnsi(texte);
}

// The lines of a file: CR LF between them, none after the last.
class Fichier
{
public:
    void ligne(const QString &texte) { nouvelleLigne() += octetsFichier(texte); }
    // Where a line is appended as bytes, piece by piece.
    QByteArray &nouvelleLigne()
    {
        if (!m_octets.isEmpty())
            m_octets += "\r\n";
        return m_octets;
    }
    // Room for a file of about this size, so that it is not copied as it
    // grows.
    void reserver(qsizetype octets) { m_octets.reserve(octets); }
    QByteArray octets() const { return m_octets; }

private:
    QByteArray m_octets;
};

// The plays a declaration reads: long enough and with a known artist.
bool estLue(const TDiffusionDeclaree &d, const TTitreDeclare &t)
{
    return d.Duree >= 3 && t.Artiste != QLatin1String("*");
}

QString champCSV(const QString &valeur)
{
    QString v = valeur;
    v.replace(u'"', QLatin1String("\"\""));
    return u'"' + v + u'"';
}

} // namespace

// --- The message log ---------------------------------------------------------------

void TJournalRapport::AjouterMessageRapport(TTypeMessageRapport type, const QString &texte, qint64 titreId,
                                            bool toujours)
{
    switch (type) {
    case TTypeMessageRapport::Avertissement:
        if (!toujours && (TitresAvertis.count(titreId) != 0 || TitresAvertis.size() >= kTitresAvertisMax))
            return;
        if (TitresAvertis.size() < kTitresAvertisMax)
            TitresAvertis.insert(titreId);
        DernierAvertissement = texte;
        ++NombreAvertissements;
        if (Afficher)
            Afficher(u'(' + Texte(516) + QStringLiteral(") - ") + texte);
        break;
    case TTypeMessageRapport::Erreur:
        if (!TexteErreurs.isEmpty())
            TexteErreurs += u'\n';
        TexteErreurs += texte;
        ++NombreErreurs;
        break;
    case TTypeMessageRapport::Conseil:
        DernierConseil = texte;
        ++NombreConseils;
        if (Afficher)
            Afficher(u'(' + Texte(534) + QStringLiteral(") - ") + texte);
        break;
    }
}

void TJournalRapport::Vider()
{
    NombreErreurs = 0;
    TexteErreurs.clear();
    NombreAvertissements = 0;
    DernierAvertissement.clear();
    NombreConseils = 0;
    DernierConseil.clear();
    TitresAvertis.clear();
}

// --- Fields, names and periods -------------------------------------------------------

QString EcrireChamp(const QString &valeur, int largeur, bool numerique, bool romains)
{
    return cadrer(normaliserChamp(valeur, romains), largeur, numerique);
}

namespace {

QString normaliserChamp(const QString &valeur, bool romains)
{
    return !romains && estNormalise(valeur) ? valeur : NormaliserTitre(valeur, romains);
}

QString cadrer(const QString &v, int largeur, bool numerique)
{
    if (numerique) {
        if (v.size() >= largeur)
            return v.right(largeur);
        return QString(largeur - v.size(), u'0') + v;
    }
    if (v.size() >= largeur)
        return v.left(largeur);
    return v + QString(largeur - v.size(), u' ');
}

} // namespace

QString NomFichierSACEM(const QString &code, const QDate &premierJour, QChar lettre)
{
    QString nom = majusculesAZ(code);
    for (QChar &c : nom) {
        if (c == u'/' || c.unicode() < 32 || c.unicode() == 127)
            c = u'_';
    }
    if (nombreCaracteres(nom) < 3)
        nom += QString(3 - nombreCaracteres(nom), u'_');
    return nom + premierJour.toString(QStringLiteral("yyMM")) + lettre + QStringLiteral(".zip");
}

QChar LettreSACEMLibre(const QString &dossier, const QString &code, const QDate &premierJour)
{
    const QDir d(dossier);
    for (char16_t c = u'a'; c <= u'z'; ++c) {
        if (!QFileInfo::exists(d.filePath(NomFichierSACEM(code, premierJour, QChar(c)))))
            return QChar(c);
    }
    return {};
}

QString NomAvecExtension(const QString &chemin, const QString &extension)
{
    const QString nom = QFileInfo(chemin).fileName();
    const qsizetype point = nom.lastIndexOf(u'.');
    return (point < 0 ? nom : nom.left(point)) + extension;
}

QString NomEntreeSPPF(const QString &nomRadio, const QString &cible)
{
    const QString nom = rogner(nomRadio);
    if (NormaliserTitre(nom, false).isEmpty())
        return NomAvecExtension(cible, QStringLiteral(".csv"));
    const qsizetype point = nom.lastIndexOf(u'.');
    const QString base = point < 0 ? nom : nom.left(point);
    static const QString interdits = QStringLiteral("/\\:*?\"<>|");
    QString propre;
    for (const uint code : base.toUcs4()) {
        const QString c = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        const bool gardable = code >= 32 && code != 127 && !interdits.contains(c)
            && VersAnsi(c) != QByteArrayLiteral("?");
        propre += gardable ? c : QStringLiteral("_");
    }
    return propre + QStringLiteral(".csv");
}

QChar LettrePeriodeSPPF(qint64 premier, qint64 dernier)
{
    // nearbyint rounds halves to even in the default rounding mode.
    const double mois = std::nearbyint(double(dernier - premier) / 86400.0 / 30.4375);
    if (mois < 2)
        return u'M';
    if (mois <= 4)
        return u'T';
    if (mois <= 8)
        return u'S';
    return u'A';
}

// --- Pre-checks ------------------------------------------------------------------------

qint64 TotalDeclaration(int type, const TDonneesDeclaration &donnees)
{
    qint64 total = 0;
    for (const TDiffusionDeclaree &d : donnees.Diffusions) {
        const TTitreDeclare &t = donnees.Titres[d.Titre];
        if (estLue(d, t) && (type == kRapportSACEM || !estEmission(t.Genre)))
            ++total;
    }
    return total;
}

QString ErreurChampObligatoire(const QString &libelle, const QString &titre)
{
    return FormaterSansErreur(Texte(519), {libelle, titre});
}

QString MessageDureeCHT(const QString &titre, qint64 date, qint64 duree)
{
    const QString moment = FormaterDate(QStringLiteral("- hh:mm:ss"), false, true, DateHeureDepuisUnixLocale(date));
    return FormaterSansErreur(Texte(536), {titre, moment.toLower(), FormaterDuree(duree, true, true), libelleGenre()});
}

void VerifierChampsObligatoires(int type, const TDonneesDeclaration &donnees, TJournalRapport &journal)
{
    const bool sacem = type == kRapportSACEM;
    std::vector<const TTitreDeclare *> titres;
    for (const TTitreDeclare &t : donnees.Titres) {
        if (sacem ? t.GenreTexteVide && t.Artiste != QLatin1String("*") : t.MarqueTexteVide)
            titres.push_back(&t);
    }
    std::sort(titres.begin(), titres.end(),
              [](const TTitreDeclare *a, const TTitreDeclare *b) { return a->Id < b->Id; });
    const QString libelle = sacem ? libelleGenre() : libelleMarque();
    for (const TTitreDeclare *t : titres)
        journal.AjouterMessageRapport(TTypeMessageRapport::Erreur, ErreurChampObligatoire(libelle, t->Titre));
}

void VerifierDureesCHT(const TDonneesDeclaration &donnees, TJournalRapport &journal)
{
    for (const TDiffusionDeclaree &d : donnees.Diffusions) {
        const TTitreDeclare &t = donnees.Titres[d.Titre];
        // The length first: it rules out nearly every play without a text
        // compared.
        if (d.Duree >= 86400 && t.Genre == QLatin1String("CHT") && t.Artiste != QLatin1String("*"))
            journal.AjouterMessageRapport(TTypeMessageRapport::Erreur, MessageDureeCHT(t.Titre, d.Date, d.Duree));
    }
}

// --- SACEM ------------------------------------------------------------------------------

namespace {

// What a SACEM record holds of its title, written once per title: its
// warnings are about the title, so they come with its first record only
// (later ones would be dropped as already given). The record is its moment,
// avantDuree, the play length, apresDuree.
struct TitreSACEM
{
    bool calcule = false;
    QByteArray avantDuree; // 24-177: the record's kind, the title, the genre
    QByteArray apresDuree; // 184-400: the support, the rights holder, the references
    bool ayantDroitEcrit = false;
};

// What every play of a title is tested for, worked out once per title.
struct GenreSACEM
{
    bool lue = false; // the artist is not "*"
    bool emission = false;
    bool cht = false; // "CHT" in any case
};

// n (at least 0 and below 10^chiffres) in exactly that many digits.
void ajouterChiffres(QByteArray &ligne, qint64 n, int chiffres)
{
    char tampon[20];
    for (int i = chiffres - 1; i >= 0; --i) {
        tampon[i] = char('0' + n % 10);
        n /= 10;
    }
    ligne.append(tampon, chiffres);
}

// A second of the day (below 86400) as "hhmmss".
void ajouterHeureMinuteSeconde(QByteArray &ligne, qint64 secondes)
{
    ajouterChiffres(ligne, secondes / 3600, 2);
    ajouterChiffres(ligne, secondes / 60 % 60, 2);
    ajouterChiffres(ligne, secondes % 60, 2);
}

void calculerTitreSACEM(TitreSACEM &c, const TTitreDeclare &t, TJournalRapport &journal)
{
    static const QString debutLigne = QString(2, u' ') + QStringLiteral("10") + QString(3, u' ')
        + QStringLiteral("OT ");
    static const QString apresTitre = QString(66, u' ') + QString(5, u'0') + QString(10, u' ');
    static const QString apresDuree = QString(14, u' ') + u'N';
    static const QString apresSupport = QStringLiteral("UUMUS") + QString(13, u' ') + QString(6, u'0')
        + QStringLiteral("010001") + QString(18, u'0') + QString(30, u' ');

    LigneFixe avant(&journal, &t);
    avant.reserver(154);
    avant.fixe(debutLigne);
    avant.texte(t.Titre, 60, true, libelleTitre());
    avant.fixe(apresTitre);
    avant.texte(t.Genre, 3);
    c.avantDuree = octetsFichier(avant.resultat());

    // The rights holder: the first of these that writes as something.
    QString ayantDroit = t.Compositeur;
    QString normalise = NormaliserTitre(ayantDroit, true);
    QString libelle = libelleCompositeur();
    if (normalise.isEmpty()) {
        ayantDroit = t.Auteur;
        normalise = NormaliserTitre(ayantDroit, true);
        libelle = libelleAuteur();
    }
    if (normalise.isEmpty()) {
        ayantDroit = rogner(t.Nom + u' ' + t.Prenom);
        normalise = NormaliserTitre(ayantDroit, true);
        libelle = libelleNom() + QStringLiteral(" / ") + libellePrenom();
    }
    if (normalise.isEmpty()) {
        ayantDroit = t.Artiste;
        normalise = NormaliserTitre(ayantDroit, true);
        libelle = libelleArtiste();
        journal.AjouterMessageRapport(TTypeMessageRapport::Avertissement,
                                      FormaterSansErreur(Texte(520), {libelleNom(), t.Titre}), t.Id);
    }
    LigneFixe apres(&journal, &t);
    apres.reserver(217);
    apres.fixe(apresDuree);
    apres.texte(t.Support, 1);
    apres.fixe(apresSupport);
    apres.texteNormalise(ayantDroit, normalise, 30, libelle);
    c.ayantDroitEcrit = !normalise.isEmpty();
    // The references name no field in a warning.
    apres.blancs(15);
    apres.texte(t.Reference, 18);
    apres.texte(t.Isrc, 12);
    apres.blancs(5);
    apres.fixe(QStringLiteral("B"));
    apres.zeros(6);
    apres.fixe(QStringLiteral("OU "));
    apres.fixe(t.InterpretesPresents ? QStringLiteral("O") : QStringLiteral("N"));
    apres.blancs(32);
    c.apresDuree = octetsFichier(apres.resultat());
    c.calcule = true;
}

} // namespace

std::optional<QByteArray> EcrireDeclarationSACEM(const TDonneesDeclaration &donnees, const TParametresDeclaration &p,
                                                 TJournalRapport &journal, const TAvancementRapport &avancer)
{
    Fichier fichier;
    const QString code = EcrireChamp(p.Code, 3, false);
    {
        LigneFixe entete;
        entete.fixe(code);
        entete.fixe(QStringLiteral("000000"));
        entete.fixe(aaaammjj(p.Premier));
        entete.fixe(aaaammjj(p.Dernier));
        entete.fixe(QStringLiteral("00"));
        entete.blancs(3);
        entete.fixe(QStringLiteral("DIP4S"));
        entete.texte(p.NomRadio, 50);
        entete.blancs(315);
        fichier.ligne(entete.resultat());
    }

    // The code is normalised, hence ASCII, as every field of the records.
    const QByteArray codeOctets = code.toLatin1();
    std::vector<GenreSACEM> genres(donnees.Titres.size());
    for (std::size_t i = 0; i < genres.size(); ++i) {
        const TTitreDeclare &t = donnees.Titres[i];
        genres[i] = {t.Artiste != QLatin1String("*"), estEmission(t.Genre),
                     t.Genre.compare(QLatin1String("CHT"), Qt::CaseInsensitive) == 0};
    }
    // A record is 400 characters and its line break.
    fichier.reserver(qsizetype(donnees.Diffusions.size() + 2) * 402);

    std::vector<TitreSACEM> titres(donnees.Titres.size());
    qint64 traites = 0;
    qint64 enregistrements = 0;
    bool emissionAvecAyantDroit = false;
    // The date is written once a day.
    qint64 jour = 0;
    QByteArray dateJour;
    for (const TDiffusionDeclaree &d : donnees.Diffusions) {
        const GenreSACEM &g = genres[std::size_t(d.Titre)];
        // The plays estLue keeps (a length of 3 s or more), in the same order.
        if (d.Duree < 3 || !g.lue)
            continue;
        if (avancer && !avancer(++traites))
            return std::nullopt;
        if (g.emission && d.Duree < 501)
            continue;

        const TTitreDeclare &t = donnees.Titres[std::size_t(d.Titre)];
        TitreSACEM &c = titres[std::size_t(d.Titre)];
        if (!c.calcule)
            calculerTitreSACEM(c, t, journal);
        if (dateJour.isEmpty() || jourUnix(d.Date) != jour) {
            jour = jourUnix(d.Date);
            dateJour = aaaammjj(d.Date).toLatin1();
        }
        QByteArray &ligne = fichier.nouvelleLigne();
        ligne += codeOctets;
        // The record number keeps its last six digits.
        ajouterChiffres(ligne, ++enregistrements % 1'000'000, 6);
        ligne += dateJour;
        ajouterHeureMinuteSeconde(ligne, secondeDuJour(d.Date));
        ligne += c.avantDuree;
        ajouterHeureMinuteSeconde(ligne, d.Duree % 86400);
        ligne += c.apresDuree;
        if (g.emission && c.ayantDroitEcrit)
            emissionAvecAyantDroit = true;

        if (g.cht && d.Duree > 1800)
            journal.AjouterMessageRapport(TTypeMessageRapport::Avertissement, MessageDureeCHT(t.Titre, d.Date, d.Duree),
                                          t.Id, true);
    }

    if (emissionAvecAyantDroit)
        journal.AjouterMessageRapport(TTypeMessageRapport::Conseil, Texte(540));
    journal.AjouterMessageRapport(TTypeMessageRapport::Conseil,
                                  FormaterSansErreur(Texte(530), {libelleAuteur(), libelleCompositeur()}));

    LigneFixe fin;
    fin.fixe(code);
    fin.fixe(QString(24, u'9'));
    fin.blancs(3);
    fin.nombre(enregistrements, 6);
    fin.zeros(6);
    fin.nombre(enregistrements, 6);
    fin.zeros(24);
    fin.blancs(328);
    fichier.ligne(fin.resultat());
    return fichier.octets();
}

// --- SCPP -------------------------------------------------------------------------------

namespace {

// What an SCPP record holds of its title, around the play length, written
// once per title (see TitreSACEM).
struct TitreSCPP
{
    bool calcule = false;
    bool ignore = false; // neither a last name nor an artist
    QString avant;       // 1-72
    QString apres;       // 79-301
    QString fin;         // 310-350 after the number of plays
    QString nom;         // normalised, while the title's first record is written
    QString artiste;
};

} // namespace

std::optional<QByteArray> EcrireDeclarationSCPP(const TDonneesDeclaration &donnees, const TParametresDeclaration &p,
                                                TJournalRapport &journal, const TAvancementRapport &avancer)
{
    Fichier fichier;
    {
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
    std::map<std::pair<int, qint64>, Groupe> groupes;
    qint64 traites = 0;
    for (const TDiffusionDeclaree &d : donnees.Diffusions) {
        const TTitreDeclare &t = donnees.Titres[d.Titre];
        if (!estLue(d, t) || estEmission(t.Genre))
            continue;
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
        const bool premier = !c.calcule;
        if (premier) {
            c.calcule = true;
            c.nom = NormaliserTitre(t.Nom, true);
            c.artiste = NormaliserTitre(t.Artiste, true);
            c.ignore = c.nom.isEmpty() && c.artiste.isEmpty();
            if (c.ignore)
                continue;
            LigneFixe avant(&journal, &t);
            avant.texte(t.Titre, 60, true, libelleTitre());
            avant.texte(t.Isrc, 12, false, libelleIsrc());
            c.avant = avant.resultat();
        }
        if (c.ignore)
            continue;
        LigneFixe duree(&journal, &t);
        duree.nombre(r.duree, 6, libelleDuree());
        if (premier) {
            LigneFixe apres(&journal, &t);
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
        ligne += EcrireChamp(QString::number(r.plays), 8, true);
        ligne += c.fin;
        fichier.ligne(ligne);
    }

    journal.AjouterMessageRapport(
        TTypeMessageRapport::Conseil,
        FormaterSansErreur(Texte(537), {libelleIsrc(), libelleReference(), libelleCodeBarre()}));
    return fichier.octets();
}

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

std::optional<QByteArray> EcrireDeclarationSPPF(const TDonneesDeclaration &donnees, const TParametresDeclaration &p,
                                                TJournalRapport &journal, const TAvancementRapport &avancer)
{
    Fichier fichier;
    {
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
        if (!estLue(d, t))
            continue;
        if (avancer && !avancer(++traites))
            return std::nullopt;
        TitreSPPF &c = titres[std::size_t(d.Titre)];
        if (!c.calcule) {
            c.calcule = true;
            const QString titre = NormaliserTitre(t.Titre, false);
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
        if (!c.ecrit || d.Duree >= 86400)
            continue;
        if (t.Isrc.isEmpty())
            journal.AjouterMessageRapport(TTypeMessageRapport::Avertissement,
                                          FormaterSansErreur(Texte(520), {libelleIsrc(), t.Titre}), t.Id);
        const qint64 jour = jourUnix(d.Date);
        if (jour != jourPrecedent) {
            jourPrecedent = jour;
            datePrecedente = champCSV(FormaterDate({}, false, false, DateHeureDepuisUnixLocale(d.Date))) + u';';
        }
        ligne.clear();
        ligne += datePrecedente;
        ligne += u'"' + heureMinuteSeconde(secondeDuJour(d.Date), QStringLiteral(":")) + QStringLiteral("\";\"");
        ligne += QString::number(d.Duree) + QStringLiteral("\";\"1\";");
        ligne += c.milieu;
        ligne += periode;
        fichier.ligne(ligne);
    }
    return fichier.octets();
}

} // namespace ondi
