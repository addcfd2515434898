// The SACEM declaration: fixed 400-character lines, one record a play.
#include "history/declarations.h"

#include <vector>

#include "foundation/dates.h"
#include "history/declaration_lines.h"

namespace ondi {

using namespace declaration;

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

} // namespace ondi
