// The declaration files sent to the three collecting societies, built in
// memory from the plays of a period: SACEM (fixed 400-character lines),
// SCPP (fixed 350-character lines, plays grouped) and SPPF (";" text). The
// writers are pure: plays in, Windows-1252 bytes out, with their warnings
// and advice handed to the report's message log as they come.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

namespace ondi {

// --- The plays ---------------------------------------------------------------

// One title with its artist, as stored (texts decoded, NULL texts and
// numbers read as empty and 0).
struct TTitreDeclare
{
    qint64 Id = 0;
    QString Titre;
    QString Genre;
    QString Support;
    QString Auteur;
    QString Compositeur;
    QString Marque;
    QString Isrc;
    QString Reference; // reference_commerciale
    QString CodeBarre;
    qint64 Rondelle = 0;
    qint64 Piste = 0;
    bool InterpretesPresents = false;
    // The genre or the label is the empty text (a NULL one is not).
    bool GenreTexteVide = false;
    bool MarqueTexteVide = false;
    QString Artiste;
    QString Nom;
    QString Prenom;
};

// A history row of a title.
struct TDiffusionDeclaree
{
    qint64 Date = 0;  // local Unix seconds
    qint64 Duree = 0; // the next row's date minus this one's; -1 without one
    int Titre = 0;    // index in TDonneesDeclaration::Titres
};

struct TDonneesDeclaration
{
    std::vector<TTitreDeclare> Titres;
    std::vector<TDiffusionDeclaree> Diffusions; // in order of play time
};

// What the job copies from the page.
struct TParametresDeclaration
{
    qint64 Premier = 0;    // first second of the period (local Unix seconds)
    qint64 Dernier = 0;    // its last second
    QString Code;          // declarant code, trimmed
    QString NomRadio;      // trimmed
    QString Commentaire;   // SCPP, trimmed
    qint64 Aujourdhui = 0; // any second of today, for the SCPP header
};

// The three declaration kinds of the report worker (kind 3 is the custom
// report).
enum : int {
    kRapportSACEM = 0,
    kRapportSCPP = 1,
    kRapportSPPF = 2,
    kRapportPersonnalise = 3,
};

// --- The message log ---------------------------------------------------------

enum class TTypeMessageRapport { Avertissement = 0, Erreur = 1, Conseil = 2 };

// The warnings, errors and advice of one job. Warnings and advice are shown
// at once (Afficher gets the log line); errors are kept for the end.
class TJournalRapport final
{
public:
    // At most this many titles are remembered as warned; past it, warnings
    // about a title are dropped.
    static constexpr std::size_t kTitresAvertisMax = 1000;

    std::function<void(const QString &ligne)> Afficher;

    // A warning about titreId is dropped when that title was already warned
    // or the list is full, unless toujours is set (it is still remembered).
    void AjouterMessageRapport(TTypeMessageRapport type, const QString &texte, qint64 titreId = 0,
                               bool toujours = false);
    void Vider();

    int NombreErreurs = 0;
    QString TexteErreurs; // one error a line
    int NombreAvertissements = 0;
    QString DernierAvertissement;
    int NombreConseils = 0;
    QString DernierConseil;
    std::unordered_set<qint64> TitresAvertis;
};

// --- Fields, names and periods -------------------------------------------------

// A fixed-width field: the value through NormaliserTitre, then a text is
// left-aligned, padded with blanks and cut keeping its start; a number is
// right-aligned, padded with "0" and cut keeping its end.
QString EcrireChamp(const QString &valeur, int largeur, bool numerique, bool romains = false);

// The SACEM archive's name: the code with a-z upper-cased ("/" and control
// characters made "_" so the name stays in its folder), "_" up to 3
// characters, the first day as "yymm", the order letter, ".zip".
QString NomFichierSACEM(const QString &code, const QDate &premierJour, QChar lettre);
// The first of "a" to "z" whose SACEM archive is not in the folder; a null
// QChar when all 26 are.
QChar LettreSACEMLibre(const QString &dossier, const QString &code, const QDate &premierJour);

// The file name of chemin with its extension (after the last ".") replaced.
QString NomAvecExtension(const QString &chemin, const QString &extension);
// The SPPF entry: the station name with ".csv" in place of its extension,
// characters a file name or Windows-1252 cannot hold made "_"; the target's
// name with ".csv" when the station name normalises to nothing.
QString NomEntreeSPPF(const QString &nomRadio, const QString &cible);

// "M", "T", "S" or "A": the period's length in months (30.4375 days, halves
// to even) below 2, up to 4, up to 8, or more.
QChar LettrePeriodeSPPF(qint64 premier, qint64 dernier);

// --- Pre-checks and writers -----------------------------------------------------

// The plays each kind reads: 3 s or more, artist not "*", and for SCPP and
// SPPF's progress total no "EMI" or "EMS".
qint64 TotalDeclaration(int type, const TDonneesDeclaration &donnees);
// Logs an error for every title played in the period (any row, whatever its
// length) whose required field is the empty text: the genre for SACEM
// (artist "*" left out), the label for SCPP and SPPF. In title id order.
void VerifierChampsObligatoires(int type, const TDonneesDeclaration &donnees, TJournalRapport &journal);
// Logs an error for every "CHT" play of 86400 s or more (artist not "*").
void VerifierDureesCHT(const TDonneesDeclaration &donnees, TJournalRapport &journal);
// The pre-check error texts.
QString ErreurChampObligatoire(const QString &libelle, const QString &titre);
QString MessageDureeCHT(const QString &titre, qint64 date, qint64 duree);

// Called before each play read with the count so far; false stops the
// writing.
using TAvancementRapport = std::function<bool(qint64 traites)>;

// Each writer returns the file's bytes (Windows-1252, CR LF between lines,
// none after the last), or nothing when avancer asked to stop.
std::optional<QByteArray> EcrireDeclarationSACEM(const TDonneesDeclaration &donnees, const TParametresDeclaration &p,
                                                 TJournalRapport &journal, const TAvancementRapport &avancer);
std::optional<QByteArray> EcrireDeclarationSCPP(const TDonneesDeclaration &donnees, const TParametresDeclaration &p,
                                                TJournalRapport &journal, const TAvancementRapport &avancer);
std::optional<QByteArray> EcrireDeclarationSPPF(const TDonneesDeclaration &donnees, const TParametresDeclaration &p,
                                                TJournalRapport &journal, const TAvancementRapport &avancer);

} // namespace ondi
