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
    void blancs(int largeur) { m_texte += QString(largeur, u' '); }
    void zeros(int largeur) { m_texte += QString(largeur, u'0'); }

    const QString &resultat() const { return m_texte; }

private:
    void champ(const QString &valeur, int largeur, bool numerique, bool romains, const QString &libelle)
    {
        if (m_journal && m_titre && !libelle.isEmpty() && nombreCaracteres(valeur) > largeur)
            m_journal->AjouterMessageRapport(TTypeMessageRapport::Avertissement,
                                             FormaterSansErreur(Texte(521), {libelle, m_titre->Titre, largeur}),
                                             m_titre->Id);
        m_texte += EcrireChamp(valeur, largeur, numerique, romains);
    }

    TJournalRapport *m_journal;
    const TTitreDeclare *m_titre;
    QString m_texte;
};

// The lines of a file: CR LF between them, none after the last.
class Fichier
{
public:
    void ligne(const QString &texte)
    {
        if (!m_octets.isEmpty())
            m_octets += "\r\n";
        m_octets += VersAnsi(texte);
    }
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
    const QString v = NormaliserTitre(valeur, romains);
    if (numerique) {
        if (v.size() >= largeur)
            return v.right(largeur);
        return QString(largeur - v.size(), u'0') + v;
    }
    if (v.size() >= largeur)
        return v.left(largeur);
    return v + QString(largeur - v.size(), u' ');
}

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

void VerifierDureesCHT(const TDonneesDeclaration &donnees, TJournalRapport &journal)
{
    for (const TDiffusionDeclaree &d : donnees.Diffusions) {
        const TTitreDeclare &t = donnees.Titres[d.Titre];
        if (t.Genre == QLatin1String("CHT") && t.Artiste != QLatin1String("*") && d.Duree >= 86400)
            journal.AjouterMessageRapport(TTypeMessageRapport::Erreur, MessageDureeCHT(t.Titre, d.Date, d.Duree));
    }
}

// --- SACEM ------------------------------------------------------------------------------

std::optional<QByteArray> EcrireDeclarationSACEM(const TDonneesDeclaration &donnees, const TParametresDeclaration &p,
                                                 TJournalRapport &journal, const TAvancementRapport &avancer)
{
    Fichier fichier;
    {
        LigneFixe entete;
        entete.texte(p.Code, 3);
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

    qint64 traites = 0;
    qint64 enregistrements = 0;
    bool emissionAvecAyantDroit = false;
    for (const TDiffusionDeclaree &d : donnees.Diffusions) {
        const TTitreDeclare &t = donnees.Titres[d.Titre];
        if (!estLue(d, t))
            continue;
        if (avancer && !avancer(++traites))
            return std::nullopt;
        const bool emission = estEmission(t.Genre);
        if (emission && d.Duree < 501)
            continue;

        LigneFixe ligne(&journal, &t);
        ligne.texte(p.Code, 3);
        ligne.nombre(++enregistrements, 6);
        ligne.fixe(aaaammjj(d.Date));
        ligne.fixe(heureMinuteSeconde(secondeDuJour(d.Date), {}));
        ligne.blancs(2);
        ligne.fixe(QStringLiteral("10"));
        ligne.blancs(3);
        ligne.fixe(QStringLiteral("OT "));
        ligne.texte(t.Titre, 60, true, libelleTitre());
        ligne.blancs(66);
        ligne.zeros(5);
        ligne.blancs(10);
        ligne.texte(t.Genre, 3);
        const qint64 duree = d.Duree % 86400;
        ligne.nombre(heureMinuteSeconde(duree, {}), 6);
        ligne.blancs(14);
        ligne.fixe(QStringLiteral("N"));
        ligne.texte(t.Support, 1);
        ligne.fixe(QStringLiteral("UUMUS"));
        ligne.blancs(13);
        ligne.zeros(6);
        ligne.fixe(QStringLiteral("010001"));
        ligne.zeros(18);
        ligne.blancs(30);

        // The rights holder: the first of these that writes as something.
        QString ayantDroit;
        QString libelle;
        const QString nomPrenom = rogner(t.Nom + u' ' + t.Prenom);
        if (!NormaliserTitre(t.Compositeur, true).isEmpty()) {
            ayantDroit = t.Compositeur;
            libelle = libelleCompositeur();
        } else if (!NormaliserTitre(t.Auteur, true).isEmpty()) {
            ayantDroit = t.Auteur;
            libelle = libelleAuteur();
        } else if (!NormaliserTitre(nomPrenom, true).isEmpty()) {
            ayantDroit = nomPrenom;
            libelle = libelleNom() + QStringLiteral(" / ") + libellePrenom();
        } else {
            ayantDroit = t.Artiste;
            libelle = libelleArtiste();
            journal.AjouterMessageRapport(TTypeMessageRapport::Avertissement,
                                          FormaterSansErreur(Texte(520), {libelleNom(), t.Titre}), t.Id);
        }
        ligne.texte(ayantDroit, 30, true, libelle);
        if (emission && !NormaliserTitre(ayantDroit, true).isEmpty())
            emissionAvecAyantDroit = true;

        ligne.blancs(15);
        ligne.texte(t.Reference, 18);
        ligne.texte(t.Isrc, 12);
        ligne.blancs(5);
        ligne.fixe(QStringLiteral("B"));
        ligne.zeros(6);
        ligne.fixe(QStringLiteral("OU "));
        ligne.fixe(t.InterpretesPresents ? QStringLiteral("O") : QStringLiteral("N"));
        ligne.blancs(32);
        fichier.ligne(ligne.resultat());

        if (t.Genre.compare(QLatin1String("CHT"), Qt::CaseInsensitive) == 0 && d.Duree > 1800)
            journal.AjouterMessageRapport(TTypeMessageRapport::Avertissement, MessageDureeCHT(t.Titre, d.Date, d.Duree),
                                          t.Id, true);
    }

    if (emissionAvecAyantDroit)
        journal.AjouterMessageRapport(TTypeMessageRapport::Conseil, Texte(540));
    journal.AjouterMessageRapport(TTypeMessageRapport::Conseil,
                                  FormaterSansErreur(Texte(530), {libelleAuteur(), libelleCompositeur()}));

    LigneFixe fin;
    fin.texte(p.Code, 3);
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
        ordre.push_back({g.derniere, donnees.Titres[cle.first].Id, cle.second, cle.first, g.plays});
    std::sort(ordre.begin(), ordre.end(), [](const Rang &a, const Rang &b) {
        return std::tie(a.derniere, a.titreId, a.duree) < std::tie(b.derniere, b.titreId, b.duree);
    });

    for (const Rang &r : ordre) {
        const TTitreDeclare &t = donnees.Titres[r.titre];
        const bool sansNom = NormaliserTitre(t.Nom, true).isEmpty();
        if (sansNom && NormaliserTitre(t.Artiste, true).isEmpty())
            continue;
        LigneFixe ligne(&journal, &t);
        ligne.texte(t.Titre, 60, true, libelleTitre());
        ligne.texte(t.Isrc, 12, false, libelleIsrc());
        ligne.nombre(r.duree, 6, libelleDuree());
        if (sansNom) {
            journal.AjouterMessageRapport(TTypeMessageRapport::Avertissement,
                                          FormaterSansErreur(Texte(520), {libelleNom(), t.Titre}), t.Id);
            ligne.texte(t.Artiste, 40, true, libelleNom());
        } else {
            ligne.texte(t.Nom, 40, true, libelleArtiste());
        }
        ligne.texte(t.Prenom, 40, true, libellePrenom());
        ligne.texte(t.Auteur, 40, true, libelleAuteur());
        ligne.texte(t.Compositeur, 40, true, libelleCompositeur());
        ligne.texte(t.Marque, 30, false, libelleMarque());
        ligne.texte(t.Reference, 20, false, libelleReference());
        ligne.nombre(t.CodeBarre, 13, libelleCodeBarre());
        ligne.nombre(r.plays, 8);
        ligne.nombre(t.Rondelle, 2, libelleRondelle());
        ligne.nombre(t.Piste, 2, libellePiste());
        ligne.fixe(QStringLiteral("I"));
        ligne.blancs(36);
        fichier.ligne(ligne.resultat());
    }

    journal.AjouterMessageRapport(
        TTypeMessageRapport::Conseil,
        FormaterSansErreur(Texte(537), {libelleIsrc(), libelleReference(), libelleCodeBarre()}));
    return fichier.octets();
}

// --- SPPF -------------------------------------------------------------------------------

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
    // The short date is the language's pattern: formatted once a day.
    qint64 jourPrecedent = -1;
    QString datePrecedente;
    qint64 traites = 0;
    for (const TDiffusionDeclaree &d : donnees.Diffusions) {
        const TTitreDeclare &t = donnees.Titres[d.Titre];
        if (!estLue(d, t))
            continue;
        if (avancer && !avancer(++traites))
            return std::nullopt;
        const QString titre = NormaliserTitre(t.Titre, false);
        QString interprete = NormaliserTitre(rogner(t.Nom + u' ' + t.Prenom), false);
        if (interprete.isEmpty())
            interprete = NormaliserTitre(t.Artiste, false);
        if (titre.isEmpty() || interprete.isEmpty() || d.Duree >= 86400)
            continue;
        if (t.Isrc.isEmpty())
            journal.AjouterMessageRapport(TTypeMessageRapport::Avertissement,
                                          FormaterSansErreur(Texte(520), {libelleIsrc(), t.Titre}), t.Id);
        const qint64 jour = jourUnix(d.Date);
        if (jour != jourPrecedent) {
            jourPrecedent = jour;
            datePrecedente = FormaterDate({}, false, false, DateHeureDepuisUnixLocale(d.Date));
        }
        const QString champs[] = {datePrecedente,
                                  heureMinuteSeconde(secondeDuJour(d.Date), QStringLiteral(":")),
                                  QString::number(d.Duree),
                                  QStringLiteral("1"),
                                  titre,
                                  interprete,
                                  majusculesAZ(t.Marque),
                                  majusculesAZ(t.Reference),
                                  majusculesAZ(t.Auteur),
                                  majusculesAZ(t.Compositeur),
                                  majusculesAZ(t.CodeBarre),
                                  majusculesAZ(t.Isrc)};
        QString ligne;
        for (const QString &c : champs) {
            ligne += champCSV(c);
            ligne += u';';
        }
        ligne += periode;
        fichier.ligne(ligne);
    }
    return fichier.octets();
}

} // namespace ondi
