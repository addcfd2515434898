// The intro-timing counters: what the counters window shows of the title on
// air (slot 0) and of the next title (slot 1), and how it is worked out.
// Everything here is free of widgets: the lookups, the background rule, the
// counter text, the window's first place, its glide and the place of the ads
// balloon are plain functions of the work area they are given; the core
// follows the two title files and keeps the two slots. The window
// (ui/counters_window.h) only shows them, in the work area of its monitor.
//
// Threads: the core and its hooks are for the main thread; the lookup
// workers read the database only and hand their record back through their
// synchronous call.
#pragma once

#include "foundation/configuration_keys.h"
#include "foundation/workers.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace ondi {

// --- Settings ------------------------------------------------------------------------------

// Colours are Windows colour integers (red in the low byte), as stored.
inline constexpr int kCouleurTexteDefaut = 255;           // red
inline constexpr int kCouleurEmissionDefaut = 128;        // maroon
inline constexpr int kCouleurFondDefaut = 0;              // black
inline constexpr int kCouleurProchainTitreDefaut = 65280; // lime
inline constexpr int kCouleurTitreDefaut = 8388608;       // navy
inline constexpr int kCouleurArtisteDefaut = 8388736;     // purple

struct TReglagesIntroTiming
{
    bool Visible = false;                                        // "Intro_timing Visible"
    bool ProchainTitre = false;                                  // "Intro_timing Prochain titre"
    QString ProchainTitreFichier;                                // "Intro_timing Prochain titre Fichier"
    int ProchainTitreCouleurTexte = kCouleurProchainTitreDefaut; // "... Prochain titre Couleur Texte"
    bool Titre = false;                                          // "Intro_timing Titre"
    int TitreHeures = 3;                                         // "Intro_timing Titre Heures", 1 to 24
    int TitreCouleurFond = kCouleurTitreDefaut;                  // "Intro_timing Titre Couleur Fond"
    bool Artiste = false;                                        // "Intro_timing Artiste"
    int ArtisteHeures = 3;                                       // "Intro_timing Artiste Heures", 1 to 24
    int ArtisteCouleurFond = kCouleurArtisteDefaut;              // "Intro_timing Artiste Couleur Fond"
    int CouleurFond = kCouleurFondDefaut;                        // "Intro_timing Couleur Fond"
    int CouleurTexte = kCouleurTexteDefaut;                      // "Intro_timing Couleur Texte"
    bool Transparente = false;                                   // "Intro_timing Transparente"
    int Transparence = 100;                                      // "Intro_timing Transparence", 50 to 220
    bool Publicites = false;                                     // "Intro_timing Publicités"
    bool Emission = false;                                       // "Intro_timing Emission"
    int EmissionCouleurFond = kCouleurEmissionDefaut;            // "Intro_timing Emission Couleur Fond"
};

inline constexpr auto kCleFicheCompteurTop = "Fiche compteur Top";
inline constexpr auto kCleFicheCompteurLeft = "Fiche compteur Left";

// --- One slot -----------------------------------------------------------------------------

struct TInfosTitre
{
    qint64 IdTitre = -1;   // the title's row, -1 unknown
    qint64 IdArtiste = -1; // the artist's row, -1 unknown
    // Local Unix seconds of the latest history row before Debut; -1 not
    // looked up, 0 none.
    qint64 DernierPassageTitre = -1;
    qint64 DernierPassageArtiste = -1;
    double IntroTiming = 0; // seconds
    QDateTime Debut;        // when the title's file changed
};

// --- Pure routines ------------------------------------------------------------------------

// Whole seconds with at least two digits, ".", the tenth cut (not rounded):
// 9460 -> "09.4"; "??.?" for a negative value.
QString FormaterCompteur(qint64 millisecondes);

// The intro time in milliseconds, rounded.
qint64 IntroTimingMs(const TInfosTitre &infos);
// What is left of the intro at maintenant, never below 0.
qint64 RestantIntro(const TInfosTitre &infos, const QDateTime &maintenant);

// The background of a half (a colour integer): the title's colour when the
// title was played within its hours, else the artist's within its hours,
// else the broadcast's while one runs, else the window's. maintenant is
// local Unix seconds.
int CouleurFondCompteur(const TInfosTitre &infos, const TReglagesIntroTiming &reglages, qint64 maintenant,
                        bool emissionEnCours);

// The place a window of that size takes without a saved one: centred in the
// work area (the primary monitor's).
QPoint PositionCompteursDefaut(const QRect &aire, QSize taille);

// A thrown window's flight.
struct TGlissement
{
    double X = 0;
    double Y = 0;
    double VX = 0; // pixels per tick
    double VY = 0;
};

// The squared speed under which a glide stops.
inline constexpr double kVitesseArret = 0.005;
// The sampling tick of a drag, and how many glide ticks one of them makes.
inline constexpr int kIntervalleEchantillonMs = 80;
inline constexpr int kDivisionGlissement = 40;

// The release of a throw: the velocity per glide tick from the move of the
// last sample. False when it is too slow to glide at all.
bool LancerGlissement(TGlissement &g, QPointF deplacementEchantillon);
// One glide tick: the velocity slows by 2 %, the window moves, and off an
// edge of the work area (the one it was thrown on) the velocity along that
// axis turns back and the position is mirrored inside, the window whole
// within the area. False once the glide has stopped.
bool PasGlissement(TGlissement &g, QSize taille, const QRect &aire);

// The ads balloon's top-left corner, for the icon's rectangle and the
// balloon's size on the screen and the work area of the icon's monitor:
// below the icon, its left edges aligned; above it when it would pass the
// area's bottom; moved sideways as little as keeps it within the area.
// Without an area, below the icon.
QPoint PositionBulle(const QRect &icone, QSize bulle, const QRect &aire);

// --- The lookups --------------------------------------------------------------------------

// Fills a record for the artist and title texts, started at debut: the
// artist by its exact text, the title by its text and artist, with its intro
// time, then the latest history row of the title and of any title of the
// artist dated before debut (the play that starts now never counts). Each
// lookup that fails leaves its values as they were.
TInfosTitre ChercherInfosTitre(const QString &artiste, const QString &titre, const QDateTime &debut);

class TThreadInfosTitre final : public TThreadTravail
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TThreadInfosTitre)

public:
    using Fin = std::function<void(int slot, const TInfosTitre &infos)>;
    TThreadInfosTitre(int slot, const QString &artiste, const QString &titre, const QDateTime &debut, Fin fin);

protected:
    void Executer() override;

private:
    int m_slot;
    QString m_artiste;
    QString m_titre;
    QDateTime m_debut;
    Fin m_fin;
};

// --- A watched title file -----------------------------------------------------------------

// Tells when a file is written, replaced (a rename over it), created or
// deleted. The folder is watched too, since a file replaced by a rename is
// no longer the file watched; a change in the folder that leaves the file as
// it was says nothing.
class TSurveillanceFichier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSurveillanceFichier)

public:
    explicit TSurveillanceFichier(QObject *parent = nullptr);

    QString Chemin() const { return m_chemin; }
    // Watches chemin (empty: nothing).
    void Surveiller(const QString &chemin);

signals:
    void Change();

private:
    void verifier(bool fichierEcrit);
    QByteArray signature() const;

    QFileSystemWatcher m_observateur;
    QString m_chemin;
    QByteArray m_signature;
};

// --- The core -----------------------------------------------------------------------------

class TCompteursIntro final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCompteursIntro)

public:
    explicit TCompteursIntro(QObject *parent = nullptr);
    ~TCompteursIntro() override;

    TReglagesIntroTiming Reglages;
    std::array<TInfosTitre, 2> InfosTitres;
    std::array<EmplacementThread<TThreadInfosTitre>, 2> ThreadsInfosTitre;

    // --- Set when wiring ---
    // The title filters, as the history applies them (empty: unfiltered).
    std::function<QString(const QString &)> FiltrerTitre;
    // The on-air text when the title file changed: the first line of the
    // watched file when the source in force is a local file, else empty.
    std::function<QString(const QString &chemin)> TexteTitreEnCours;
    // The first line of a title file (empty when unreadable).
    std::function<QString(const QString &chemin)> LirePremiereLigne;
    // Now, for the start of a title (the clock by default).
    std::function<QDateTime()> Maintenant;
    // A broadcast runs now.
    std::function<bool()> EmissionEnCours;
    // The window's place while the window exists (the save writes it).
    std::function<std::optional<QPoint>()> PositionFenetre;

    // Splits the text and starts the lookup of the slot, which replaces the
    // slot's previous one. An empty title part only zeroes the slot's intro
    // time and refreshes it.
    void DemanderInfosTitre(int slot, const QString &texte, const QDateTime &moment);

    // The local title file last read (the title reading follows it).
    void SurveillerTitreEnCours(const QString &chemin);
    QString FichierTitreEnCours() const { return m_titreEnCours.Chemin(); }
    // The next-title file of the page: watched, and read at once.
    void DefinirFichierTitreSuivant(const QString &chemin);

    void NotificationTitreEnCoursChanged();
    void NotificationTitreSuivantChanged();

    // An intro time edited in the titles database: the next title's slot,
    // or else the on-air slot, takes it when it is that title.
    void IntroTimingModifie(qint64 idTitre, double introTiming);

    // "Afficher l'intro timing": the window is shown or hidden, the page and
    // the tray item follow.
    void DefinirVisible(bool visible);
    // The options changed (AppliquerOptions where the window shows them).
    void OptionsModifiees();
    // The running broadcast changed: with "Afficher automatiquement" the
    // window is shown while one runs and hidden when none does; the options
    // are applied again in any case.
    void EmissionChangee(bool emissionEnCours);

    // The end of the run: the lookups stop, the files are no longer
    // watched and the hooks into the other cores are dropped.
    void Detacher();

    // The two keys of the window's place, written only while it exists.
    TClesConfiguration ClesPositionFenetre();

signals:
    void RafraichirCompteur(int slot);
    void VisibiliteChangee(bool visible);
    void AppliquerOptions();

private:
    QDateTime maintenant() const;
    void terminer(int slot, const TInfosTitre &infos);

    TSurveillanceFichier m_titreEnCours;
    TSurveillanceFichier m_titreSuivant;
};

TClesConfiguration ClesConfigurationIntroTiming(TReglagesIntroTiming &r);

} // namespace ondi
