// The program's settings, kept in two places:
//  - the settings file, <data folder>/<exe name>.ini, read once at start
//    before the database opens, never rewritten by the save (only the
//    language choice and the one-shot "Database" request are written to it);
//  - the `configuration` table, which holds every setting of the pages.
// Each subsystem owns the configuration keys of its settings (a list of
// TCleConfiguration made in its core); the shell gathers them in start order
// in RegistreConfiguration(), reads them all at start and writes them all in
// one transaction from EnregistrerParametres.
#pragma once

#include "foundation/configuration_keys.h"
#include "foundation/files.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace ondi {

// ---- The settings file ------------------------------------------------

constexpr auto kSectionGeneral = "Général";
constexpr auto kSectionOptions = "Options";

// What the settings file sets, with its defaults and already limited.
struct TParametresFichier
{
    int MaxTelechargements = 50;     // "Downloads", never below 50
    int EcartTelechargements = 10;   // "Téléchargements écart minutes", 5 to 720
    int EcartEcrans = 5;             // "Ecrans écart minutes", 2 to 15
    int CopieEcrans = 2;             // "Ecrans copie minutes", 1 to EcartEcrans - 1
    int DelaiEnvoiServeurs = 10;     // "Délai envoi serveurs", 5 to 60 ticks
    QString Langue;                  // "Langue"
    bool MessagesAnimateurs = false; // [Options] "Messages animateurs"
    QString MotDePasseMessages;      // [Options] "Password", trimmed
    QString PluginODK;               // [Options] "Plugin", trimmed
    // [Options] "Phrase chiffrement": replaces the compiled-in pass phrase
    // of the stored-password cipher; empty keeps it.
    QString PhraseChiffrement;
    // [Options] "Service audience": host (and port) of the audience service
    // asked for the listeners of its servers; empty: not configured.
    QString HoteServiceAudience;
};

// <data folder><exe name>.ini
QString CheminFichierParametres();

// Reads the settings file; a missing or unreadable file gives the defaults.
TParametresFichier LireFichierParametres(const QString &cheminIni);

// The values read at start (LireFichierParametres of the settings file)
// and where the other subsystems find them.
TParametresFichier &ParametresFichier();
// Keeps the values and hands the ones kept elsewhere to their owners: the
// download limit to the lists, the pass phrase to the cipher.
void AppliquerParametresFichier(const TParametresFichier &parametres);

// Writes one key of the settings file, keeping the rest of it. Raises
// EAdminRights with the file's path when the file cannot be written (the
// language choice and the "Database" request rely on being stored).
void EcrireFichierParametres(const QString &section, const QString &cle, const QString &valeur);

// ---- The one-shot "Database" request ----------------------------------

enum class TResultatRequeteBase {
    Aucune,        // no request
    Videe,         // "*": the database file was deleted
    Remplacee,     // the named database was copied over the database
    Identique,     // the request named the database itself: nothing to do
    FichierAbsent, // the named file does not exist: the request stays for the next start
    Refusee,       // the named file is not a database of ours: request dropped
    Echec,         // the copy or the deletion failed, or the request could not be removed
};

// Why a request was refused or failed.
enum class TCauseRequeteBase {
    Aucune,
    PasUneBase,        // the named file is not a database of ours
    FichierParametres, // the request could not be removed from the settings file
    Instantane,        // the current database could not be kept as a snapshot
    Copie,             // the copy over the database failed
    Suppression,       // "*": the database file could not be deleted
};

struct TRequeteBaseTraitee
{
    TResultatRequeteBase resultat = TResultatRequeteBase::Aucune;
    TCauseRequeteBase cause = TCauseRequeteBase::Aucune;
    QString cheminDemande; // the file named by the request
    QString instantane;    // where the replaced database was kept, if anywhere
};

// Carries out [Général] "Database" of the settings file on the database
// file cheminBDD, which must not be open yet:
//  - "*": the request is removed, then the database file is deleted;
//  - a path to a database of ours (it opens and has a `configuration`
//    table): the current database is first kept as "<name> (N).db" beside
//    it (the next free N from 2), the named one is copied over it with the
//    online backup, and the request is removed;
//  - a path to anything else: the request is removed and the database kept;
//  - a path to a missing file: nothing changes (tried again next start).
// The request is removed before the database is touched; when it cannot be
// removed, nothing is done, so that a request never runs at every start.
TRequeteBaseTraitee TraiterRequeteBaseDonnees(const QString &cheminIni, const QString &cheminBDD);

// What the operator is told at the start when the request was refused or
// failed (the current database is kept either way): STRING690, the file
// asked for and the reason, in the language in force. Empty for any other
// outcome.
QString TexteRequeteBaseNonTraitee(const TRequeteBaseTraitee &traitee);

// "<folder>/<name> (N).db" beside the database, N the first free from 2.
QString CheminInstantaneLibre(const QString &cheminBDD);

// ---- The configuration keys -------------------------------------------

class TRegistreConfiguration final
{
public:
    // Appended in the order the start reads them.
    void Ajouter(TClesConfiguration cles);
    // A step of the reading that runs between two keys (an entry with an
    // empty writer): placed just before the key named suivante, at the end
    // when there is none.
    void InsererAvant(const QString &suivante, TCleConfiguration entree);
    // The same, just after the key named precedente.
    void InsererApres(const QString &precedente, TCleConfiguration entree);
    // The list savers that run at every save, written keys or not (the
    // broadcasts and messages).
    void AjouterEnregistrementListes(std::function<void()> enregistrer);
    // What the operator has typed and the program has not stored yet (an
    // edit waiting for its deferred save, a field not left yet), one step
    // per page or core that holds such an edit. Every save runs them first,
    // so that the keys, the lists and any copy of the database made after
    // it hold the edits; the take-down runs them too. A step does nothing
    // when nothing waits.
    void AjouterSauvegardeEnAttente(std::function<void()> sauvegarder);
    const std::vector<std::function<void()>> &SauvegardesEnAttente() const { return m_sauvegardesEnAttente; }

    const TClesConfiguration &Cles() const { return m_cles; }

    // Reads every key. Database errors propagate (the start handles them).
    void ChargerConfiguration() const;

    // The whole save: the pending saves, then in one transaction every
    // key's writer unless ChargementEnCours() is set, then always the list
    // savers; at the end DerniereSauvegardeParametres() becomes now. A
    // database error ends the save where it happened (the transaction is
    // still committed, keeping what was written) and gives false; a failed
    // commit stores nothing of the save and gives false. Either way
    // DerniereSauvegardeParametres() stays and nothing is thrown.
    bool EnregistrerParametres() const;

    void Vider();

private:
    TClesConfiguration m_cles;
    std::vector<std::function<void()>> m_enregistrementsListes;
    std::vector<std::function<void()>> m_sauvegardesEnAttente;
};

TRegistreConfiguration &RegistreConfiguration();

// RegistreConfiguration().EnregistrerParametres(): the main window's close,
// the end of the session, the main clock and the database copies call it.
bool EnregistrerParametres();

// Set while the main window's creation loads the settings: a save then
// writes no key, so a half-loaded window never overwrites stored settings.
bool ChargementEnCours();
void DefinirChargementEnCours(bool enCours);

// The moment (local Unix seconds) of the last whole save.
qint64 DerniereSauvegardeParametres();
void DefinirDerniereSauvegardeParametres(qint64 moment);

// ---- The shell's own keys ---------------------------------------------

// The options page's values and the main window's look kept in the shell.
struct TReglagesShell
{
    bool OptionShift = false;          // "Option SHIFT": quitting needs Shift
    bool OptionArchivage = false;      // "Option archivage": weekly backup
    QString OptionArchivageRepertoire; // "Option archivage répertoire"
    QString NomRadio;                  // "Option nom radio"
    QString URLRadio;                  // "Option URL radio"
    QString ResponsableRadio;          // "Option Responsable radio"
    QString MailRadio;                 // "Option Mail radio"
    QString TelephoneRadio;            // "Option Téléphone radio"
    QString BanniereRadio;             // "Option Bannière radio"
    int FormatIcones = 0;              // "Format icônes": 0 large, 1 small, 2 text only
    int Couleur = 4227327;             // "Couleur": $4080FF
};

// "Format icônes" as read: 1 small, 2 text only, anything else large (0).
int FormatIconesLu(int valeurStockee);

TClesConfiguration ClesConfigurationShell(TReglagesShell &reglages);

// The main window's place and size ("Left", "Top", "Width", "Height") as
// stored; a key never stored stays empty, and the window decides
// (PlacerFenetre).
struct TGeometrieFenetre
{
    std::optional<int> Left;
    std::optional<int> Top;
    std::optional<int> Width;
    std::optional<int> Height;
};
constexpr int kLargeurMinFenetre = 600;

// The window's keys, read as stored. The size is written only while
// fenetreNormale() says so (a maximised window keeps its last normal size);
// the place always; a key the run never knew is not written.
TClesConfiguration ClesConfigurationFenetre(TGeometrieFenetre &geometrie, std::function<bool()> fenetreNormale);

// The window's rectangle in a monitor's work area. A stored size is kept
// when it fits in the area (the width raised to largeurMin, the window's
// minimum width, the height to 0); a size larger than the area is not: the
// window, like a first start, takes premiere (the size that shows its pages
// whole) bounded by the area. A stored place that would put part of the
// window off the area (a panel added, a screen changed since) brings it
// back whole inside it; without one, the window is centred in the area.
// Never left of or above the area.
QRect PlacerFenetre(const TGeometrieFenetre &stockee, const QRect &aire, QSize premiere, int largeurMin);

} // namespace ondi
