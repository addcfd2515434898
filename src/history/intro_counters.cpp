/*
 * Keeps the data of two intro counters, slot 0 for the title on air and slot 1 for the next one. A
 * change in a watched title file leads to DemanderInfosTitre(), which filters and splits the text
 * and hands it to a worker; the worker reads the ids, the intro length and the latest plays from
 * the database, and terminer() stores them in InfosTitres before RafraichirCompteur is emitted.
 * The pure routines turn such a result into a remaining time and a background colour, and compute
 * the glide of a window and the place of a balloon. Detacher() ends the lookups and watches before
 * it drops the callbacks.
 */
#include "history/intro_counters.h"

#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/text_routines.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <climits>
#include <cmath>

Q_LOGGING_CATEGORY(lcCompteurs, "ondivelkaster.counters", QtInfoMsg)

namespace ondi {

// --- Pure routines ------------------------------------------------------------------------

QString FormaterCompteur(qint64 millisecondes)
{
    // A negative duration stands for an unknown one; RestantIntro() never returns one.
    if (millisecondes < 0)
        return QStringLiteral("??.?");
    // Tenths are cut, not rounded, and seconds are not split into minutes: 5999 gives "05.9" and
    // 125000 gives "125.0".
    return QStringLiteral("%1.%2").arg(millisecondes / 1000, 2, 10, QLatin1Char('0')).arg((millisecondes % 1000) / 100);
}

qint64 IntroTimingMs(const TInfosTitre &infos)
{
    // Rounded rather than cut, since a decimal number of seconds times 1000 can fall just under
    // the whole millisecond.
    return std::llround(infos.IntroTiming * 1000.0);
}

qint64 RestantIntro(const TInfosTitre &infos, const QDateTime &maintenant)
{
    // Without a valid start nothing counts as elapsed and the full intro is returned. With an
    // intro of 12.5 s begun 4 s ago, 12500 - 4000 leaves 8500; once the intro is over the result
    // stays at 0.
    const qint64 ecoule = infos.Debut.isValid() ? infos.Debut.msecsTo(maintenant) : 0;
    return std::max<qint64>(0, IntroTimingMs(infos) - ecoule);
}

int CouleurFondCompteur(const TInfosTitre &infos, const TReglagesIntroTiming &reglages, qint64 maintenant,
                        bool emissionEnCours)
{
    // The first rule that matches wins: a recent play of the title, then of the artist, then the
    // broadcast, then the plain colour. The moments are in seconds, so 3 hours reach back 10800 s,
    // that limit included. A negative id means not found, and a latest play of 0, never played, is
    // far too old to match.
    if (infos.IdTitre >= 0 && infos.DernierPassageTitre >= maintenant - qint64(reglages.TitreHeures) * 3600)
        return reglages.TitreCouleurFond;
    if (infos.IdArtiste >= 0 && infos.DernierPassageArtiste >= maintenant - qint64(reglages.ArtisteHeures) * 3600)
        return reglages.ArtisteCouleurFond;
    if (emissionEnCours)
        return reglages.EmissionCouleurFond;
    return reglages.CouleurFond;
}

QPoint PositionCompteursDefaut(const QRect &aire, QSize taille)
{
    // Centred in the area; a window larger than the area gets a position before the area's start,
    // as nothing is clamped here.
    return {aire.x() + (aire.width() - taille.width()) / 2, aire.y() + (aire.height() - taille.height()) / 2};
}

namespace {

// The start of an extent kept whole within [debut, debut + etendueAire): a
// window larger than the area keeps to its start.
double limiter(double valeur, int debut, int etendueAire, int etendue)
{
    return std::max<double>(debut, std::min<double>(valeur, double(debut) + etendueAire - etendue));
}

// Off an edge, the position comes back inside by as much as it went past
// and the velocity turns.
void rebondir(double &position, double &vitesse, int debut, int etendueAire, int etendue)
{
    const double maximum = double(debut) + etendueAire - etendue;
    if (position < debut) {
        position = 2.0 * debut - position;
        vitesse = -vitesse;
    } else if (position > maximum) {
        // Mirrored on the last position that keeps the window inside. With an area of 1000 from 0
        // and a window of 200 that position is 800, so 830 becomes 770 and the velocity changes
        // sign.
        position = 2.0 * maximum - position;
        vitesse = -vitesse;
    }
    // An area narrower than the window, or a bounce longer than the area.
    position = limiter(position, debut, etendueAire, etendue);
}

} // namespace

// Sets only the velocity, from the movement sampled at the end of a drag; X and Y must hold the
// window's position before the first PasGlissement(). The result tells whether the movement is
// fast enough to glide. kVitesseArret is compared with the squared speed, which spares a square
// root.
bool LancerGlissement(TGlissement &g, QPointF deplacementEchantillon)
{
    g.VX = deplacementEchantillon.x() / kDivisionGlissement;
    g.VY = deplacementEchantillon.y() / kDivisionGlissement;
    return g.VX * g.VX + g.VY * g.VY >= kVitesseArret;
}

// One step of the glide: the velocity loses 2 % first, then moves the position, so about 35 steps
// halve it. The position is updated even on the step that returns false, the last one. A bounce
// changes only the sign of a velocity, so it does not affect the stop test.
bool PasGlissement(TGlissement &g, QSize taille, const QRect &aire)
{
    g.VX *= 0.98;
    g.VY *= 0.98;
    g.X += g.VX;
    g.Y += g.VY;
    rebondir(g.X, g.VX, aire.x(), aire.width(), taille.width());
    rebondir(g.Y, g.VY, aire.y(), aire.height(), taille.height());
    return g.VX * g.VX + g.VY * g.VY >= kVitesseArret;
}

QPoint PositionBulle(const QRect &icone, QSize bulle, const QRect &aire)
{
    // Below the icon by preference, above it when the bottom of the area would be passed: with an
    // area 1080 high from 0, an icon at 1040 of height 24 and a balloon of 60, 1064 + 60 is too
    // low and y becomes 980. With an empty area there is nothing to fit into, so the place below
    // is returned as it is.
    int y = icone.y() + icone.height();
    if (aire.isEmpty())
        return {icone.x(), y};
    if (y + bulle.height() > aire.y() + aire.height())
        y = icone.y() - bulle.height();
    // Too tall for either side: as much of it as the area holds, from its
    // top.
    y = int(limiter(y, aire.y(), aire.height(), bulle.height()));
    const int x = int(limiter(icone.x(), aire.x(), aire.width(), bulle.width()));
    return {x, y};
}

// --- The lookups --------------------------------------------------------------------------

TInfosTitre ChercherInfosTitre(const QString &artiste, const QString &titre, const QDateTime &debut)
{
    TInfosTitre infos;
    infos.Debut = debut;
    // In the same unit as the history's dates, Unix seconds of local time. The latest plays below
    // are searched strictly before it, so a row stamped at that second or later does not count as
    // an earlier play.
    const qint64 avant = UnixLocale(debut);
    // Each query has its own try block: an error is logged and leaves its fields at their
    // defaults, and the function still returns what the other queries found.
    try {
        Requete r(QStringLiteral("SELECT `id` FROM `diffusion_playlist_artistes` WHERE `artiste` = ? LIMIT 1"));
        r.lier(1, artiste);
        if (r.suivante())
            infos.IdArtiste = r.entier(0);
    } catch (const std::exception &e) {
        qCWarning(lcCompteurs) << "artist lookup:" << e.what();
    }
    // Titles are searched by artist id, so without an artist there is nothing more to find.
    if (infos.IdArtiste < 0)
        return infos;
    try {
        Requete r(QStringLiteral("SELECT `id`, `intro_timing` FROM `diffusion_playlist_titres` "
                                 "WHERE `titre` = ? AND `artiste_id` = ? LIMIT 1"));
        r.lier(1, titre);
        r.lier(2, infos.IdArtiste);
        if (r.suivante()) {
            infos.IdTitre = r.entier(0);
            // A title whose intro was never entered has NULL here and counts as having no intro.
            infos.IntroTiming = r.estNul(1) ? 0.0 : r.reel(1);
        }
    } catch (const std::exception &e) {
        qCWarning(lcCompteurs) << "title lookup:" << e.what();
    }
    // Skipped for an unknown title, while the artist's latest play is still searched below: a new
    // title by a known artist can get the artist's colour.
    if (infos.IdTitre >= 0) {
        try {
            Requete r(QStringLiteral("SELECT COALESCE(MAX(`date`), 0) FROM `diffusion_historique` "
                                     "WHERE `titre_id` = ? AND `date` < ?"));
            r.lier(1, infos.IdTitre);
            r.lier(2, avant);
            if (r.suivante())
                infos.DernierPassageTitre = r.entier(0);
        } catch (const std::exception &e) {
            qCWarning(lcCompteurs) << "title's latest play:" << e.what();
        }
    }
    try {
        // Title by title through the history's (titre_id, date) index: a
        // join would read every play of the artist.
        Requete r(QStringLiteral("SELECT COALESCE(MAX((SELECT MAX(h.`date`) FROM `diffusion_historique` h "
                                 "WHERE h.`titre_id` = t.`id` AND h.`date` < ?)), 0) "
                                 "FROM `diffusion_playlist_titres` t WHERE t.`artiste_id` = ?"));
        // Parameters are numbered in the order of the text, and the inner query's date comes
        // before the artist id. Titles never played give NULL, which the outer MAX ignores;
        // COALESCE gives 0 when none was played.
        r.lier(1, avant);
        r.lier(2, infos.IdArtiste);
        if (r.suivante())
            infos.DernierPassageArtiste = r.entier(0);
    } catch (const std::exception &e) {
        qCWarning(lcCompteurs) << "artist's latest play:" << e.what();
    }
    return infos;
}

TThreadInfosTitre::TThreadInfosTitre(int slot, const QString &artiste, const QString &titre, const QDateTime &debut,
                                     Fin fin)
    : m_slot(slot)
    , m_artiste(artiste)
    , m_titre(titre)
    , m_debut(debut)
    , m_fin(std::move(fin))
{
}

void TThreadInfosTitre::Executer()
{
    const TInfosTitre infos = ChercherInfosTitre(m_artiste, m_titre, m_debut);
    // A newer change of the slot's file replaced this lookup.
    if (Termine())
        return;
    // The stop is tested again inside the call, because a newer title can replace this lookup
    // between the test above and the moment the call runs. The reference to infos holds because
    // the call is synchronous.
    Synchroniser([this, &infos] {
        if (!Termine() && m_fin)
            m_fin(m_slot, infos);
    });
}

// --- A watched title file -----------------------------------------------------------------

TSurveillanceFichier::TSurveillanceFichier(QObject *parent)
    : QObject(parent)
{
    // A signal for the file counts as a write in itself; one for the folder may concern any of its
    // files and is checked against the signature.
    connect(&m_observateur, &QFileSystemWatcher::fileChanged, this, [this] { verifier(true); });
    connect(&m_observateur, &QFileSystemWatcher::directoryChanged, this, [this] { verifier(false); });
}

// Identifies the file's state by its times and its size. The change and birth times also reveal a
// replacement that kept the size and the modification time. A missing file gives an empty
// signature, so its creation and its deletion both show as changes.
QByteArray TSurveillanceFichier::signature() const
{
    const QFileInfo info(m_chemin);
    if (!info.exists())
        return {};
    return QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ' ' + QByteArray::number(info.size()) + ' '
        + QByteArray::number(info.metadataChangeTime().toMSecsSinceEpoch()) + ' '
        + QByteArray::number(info.birthTime().toMSecsSinceEpoch());
}

// Replaces whatever was watched before; an empty path just stops the watch. The folder is watched
// as well, so that a file not there yet is noticed when it appears. The signature taken at the end
// is the baseline: no Change is emitted here, and the caller reads the present content itself if
// it needs it.
void TSurveillanceFichier::Surveiller(const QString &chemin)
{
    if (!m_observateur.files().isEmpty())
        m_observateur.removePaths(m_observateur.files());
    if (!m_observateur.directories().isEmpty())
        m_observateur.removePaths(m_observateur.directories());
    m_chemin = chemin;
    m_signature.clear();
    if (chemin.isEmpty())
        return;
    const QFileInfo info(chemin);
    if (info.absoluteDir().exists())
        m_observateur.addPath(info.absolutePath());
    if (info.exists())
        m_observateur.addPath(chemin);
    m_signature = signature();
}

void TSurveillanceFichier::verifier(bool fichierEcrit)
{
    if (m_chemin.isEmpty())
        return;
    // A file replaced or deleted leaves the watch list: watch the new one.
    if (!m_observateur.files().contains(m_chemin) && QFileInfo::exists(m_chemin))
        m_observateur.addPath(m_chemin);
    const QByteArray nouvelle = signature();
    // A write to the file itself always counts (two writes of the same size
    // within one tick of the file times look alike); the folder's changes
    // only when they touched the file.
    const bool change = fichierEcrit || nouvelle != m_signature;
    // Stored even when the write alone decided, so that a folder signal that follows for the same
    // write finds nothing new and stays quiet.
    m_signature = nouvelle;
    if (change)
        emit Change();
}

// --- The core -----------------------------------------------------------------------------

TCompteursIntro::TCompteursIntro(QObject *parent)
    : QObject(parent)
{
    connect(&m_titreEnCours, &TSurveillanceFichier::Change, this, &TCompteursIntro::NotificationTitreEnCoursChanged);
    connect(&m_titreSuivant, &TSurveillanceFichier::Change, this, &TCompteursIntro::NotificationTitreSuivantChanged);
}

// The lookups' callback holds this object, so they are ended before its members go.
TCompteursIntro::~TCompteursIntro()
{
    for (auto &slot : ThreadsInfosTitre)
        ArreterThread(slot, true);
}

QDateTime TCompteursIntro::maintenant() const
{
    return Maintenant ? Maintenant() : QDateTime::currentDateTime();
}

// Starts the lookup of one slot; moment becomes the start from which RestantIntro() counts and
// before which earlier plays are searched. Another slot number is ignored. The text goes through
// the title filters before it is split, so the database is searched for the filtered artist and
// title.
void TCompteursIntro::DemanderInfosTitre(int slot, const QString &texte, const QDateTime &moment)
{
    if (slot < 0 || slot > 1)
        return;
    const QString filtre = FiltrerTitre ? FiltrerTitre(texte) : texte;
    const TDecoupeTitre decoupe = DecouperArtisteTitre(filtre);
    if (decoupe.Titre.isEmpty()) {
        // The lookup of an older text must not come back over this one; told
        // to stop, it does not. Not waited for: a lookup held up by the
        // database must not hold the title change.
        if (ThreadsInfosTitre[slot])
            ThreadsInfosTitre[slot]->Terminer();
        // With no title there is no intro to count down, and the counter is refreshed at once
        // without a worker.
        InfosTitres[slot].IntroTiming = 0;
        emit RafraichirCompteur(slot);
        return;
    }
    if (!DemarrerThread(ThreadsInfosTitre[slot], slot, decoupe.Artiste, decoupe.Titre, moment,
                        [this](int s, const TInfosTitre &infos) { terminer(s, infos); }))
        qCWarning(lcCompteurs) << "the lookup of slot" << slot << "could not start";
}

void TCompteursIntro::terminer(int slot, const TInfosTitre &infos)
{
    // Stored before the signal, so that whoever redraws the counter reads the new values.
    InfosTitres[slot] = infos;
    emit RafraichirCompteur(slot);
}

// Only sets the watch: the lookup follows at the file's next change. The same path again is
// ignored, which keeps the present watch and its baseline.
void TCompteursIntro::SurveillerTitreEnCours(const QString &chemin)
{
    if (chemin == m_titreEnCours.Chemin())
        return;
    m_titreEnCours.Surveiller(chemin);
}

// The path is stored first because the notification reads it from the settings. The notification
// is called directly since Surveiller() announces only later changes, and the old file's watch is
// dropped before it.
void TCompteursIntro::DefinirFichierTitreSuivant(const QString &chemin)
{
    Reglages.ProchainTitreFichier = chemin;
    m_titreSuivant.Surveiller(QString());
    NotificationTitreSuivantChanged();
    m_titreSuivant.Surveiller(chemin);
}

void TCompteursIntro::NotificationTitreEnCoursChanged()
{
    const QString chemin = m_titreEnCours.Chemin();
    const QString texte = TexteTitreEnCours ? TexteTitreEnCours(chemin) : QString();
    DemanderInfosTitre(0, texte, maintenant());
}

// When the next title is switched off or no reader is set, the text stays empty and
// DemanderInfosTitre() clears slot 1 instead of searching.
void TCompteursIntro::NotificationTitreSuivantChanged()
{
    QString texte;
    if (Reglages.ProchainTitre && LirePremiereLigne)
        texte = LirePremiereLigne(Reglages.ProchainTitreFichier);
    DemanderInfosTitre(1, texte, maintenant());
}

void TCompteursIntro::IntroTimingModifie(qint64 idTitre, double introTiming)
{
    for (int slot : {1, 0}) {
        // The test on idTitre keeps a negative id from matching a slot whose title was not found.
        if (InfosTitres[slot].IdTitre == idTitre && idTitre >= 0) {
            InfosTitres[slot].IntroTiming = introTiming;
            emit RafraichirCompteur(slot);
            return;
        }
    }
}

void TCompteursIntro::DefinirVisible(bool visible)
{
    Reglages.Visible = visible;
    emit VisibiliteChangee(visible);
}

void TCompteursIntro::OptionsModifiees()
{
    emit AppliquerOptions();
}

void TCompteursIntro::EmissionChangee(bool emissionEnCours)
{
    // With this option the window follows the broadcast, shown at its start and hidden at its end;
    // DefinirVisible() is called only when the state differs, so no needless signal is sent.
    if (Reglages.Emission) {
        if (emissionEnCours && !Reglages.Visible)
            DefinirVisible(true);
        else if (!emissionEnCours && Reglages.Visible)
            DefinirVisible(false);
    }
    // The broadcast colour comes or goes either way.
    OptionsModifiees();
}

// Order matters: the lookups and the watches, which lead to the callbacks, end before the
// callbacks are cleared. PositionFenetre is left set, so the keys of ClesPositionFenetre() can
// still ask for the position afterwards.
void TCompteursIntro::Detacher()
{
    for (auto &slot : ThreadsInfosTitre)
        ArreterThread(slot, true);
    m_titreEnCours.Surveiller(QString());
    m_titreSuivant.Surveiller(QString());
    FiltrerTitre = nullptr;
    TexteTitreEnCours = nullptr;
    LirePremiereLigne = nullptr;
    EmissionEnCours = nullptr;
}

// The keys only write: their reading step is empty. Top takes the y and Left the x of the window;
// when no position is available the stored value is left alone. The keys hold this object, which
// must outlive them.
TClesConfiguration TCompteursIntro::ClesPositionFenetre()
{
    TClesConfiguration cles;
    for (const auto &[cle, vertical] : {std::pair{kCleFicheCompteurTop, true}, std::pair{kCleFicheCompteurLeft, false}})
        cles.push_back({QString::fromUtf8(cle), [] {},
                        [this, nom = QString::fromUtf8(cle), vertical] {
                            const std::optional<QPoint> position = PositionFenetre ? PositionFenetre() : std::nullopt;
                            if (position)
                                EcrireConfigurationEntier(nom, vertical ? position->y() : position->x());
                        }});
    return cles;
}

// The keys read into the fields of r and write from them, so r must outlive the list. For the
// whole numbers the last three values are the default, the lowest and the highest; the colours
// accept the whole range of int.
TClesConfiguration ClesConfigurationIntroTiming(TReglagesIntroTiming &r)
{
    TClesConfiguration cles;
    cles.push_back(CleBooleenne(QStringLiteral("Intro_timing Visible"), r.Visible, false));
    cles.push_back(CleEntiere(QStringLiteral("Intro_timing Transparence"), r.Transparence, 100, 50, 220));
    cles.push_back(CleBooleenne(QStringLiteral("Intro_timing Transparente"), r.Transparente, false));
    cles.push_back(CleBooleenne(QStringLiteral("Intro_timing Publicités"), r.Publicites, false));
    cles.push_back(CleBooleenne(QStringLiteral("Intro_timing Emission"), r.Emission, false));
    cles.push_back(CleEntiere(QStringLiteral("Intro_timing Couleur Texte"), r.CouleurTexte, kCouleurTexteDefaut,
                              INT_MIN, INT_MAX));
    cles.push_back(
        CleEntiere(QStringLiteral("Intro_timing Couleur Fond"), r.CouleurFond, kCouleurFondDefaut, INT_MIN, INT_MAX));
    cles.push_back(CleEntiere(QStringLiteral("Intro_timing Emission Couleur Fond"), r.EmissionCouleurFond,
                              kCouleurEmissionDefaut, INT_MIN, INT_MAX));
    cles.push_back(CleBooleenne(QStringLiteral("Intro_timing Prochain titre"), r.ProchainTitre, false));
    cles.push_back(CleTexte(QStringLiteral("Intro_timing Prochain titre Fichier"), r.ProchainTitreFichier));
    cles.push_back(CleEntiere(QStringLiteral("Intro_timing Prochain titre Couleur Texte"), r.ProchainTitreCouleurTexte,
                              kCouleurProchainTitreDefaut, INT_MIN, INT_MAX));
    cles.push_back(CleBooleenne(QStringLiteral("Intro_timing Titre"), r.Titre, false));
    cles.push_back(CleEntiere(QStringLiteral("Intro_timing Titre Couleur Fond"), r.TitreCouleurFond,
                              kCouleurTitreDefaut, INT_MIN, INT_MAX));
    // The look-back of CouleurFondCompteur() for the title, 3 hours by default and at most a day;
    // the artist has its own below.
    cles.push_back(CleEntiere(QStringLiteral("Intro_timing Titre Heures"), r.TitreHeures, 3, 1, 24));
    cles.push_back(CleBooleenne(QStringLiteral("Intro_timing Artiste"), r.Artiste, false));
    cles.push_back(CleEntiere(QStringLiteral("Intro_timing Artiste Couleur Fond"), r.ArtisteCouleurFond,
                              kCouleurArtisteDefaut, INT_MIN, INT_MAX));
    cles.push_back(CleEntiere(QStringLiteral("Intro_timing Artiste Heures"), r.ArtisteHeures, 3, 1, 24));
    return cles;
}

} // namespace ondi
