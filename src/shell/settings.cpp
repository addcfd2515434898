/*
 * Loads and saves the settings, held in two places: an INI file named after the executable, and
 * configuration keys written in database transactions. The INI part bounds the values it reads and
 * carries out a one-shot request to empty or replace the database, withdrawing it from the file
 * before the database is touched. The key part is a registry of callbacks run in list order, by
 * which other code adds its keys, lists and pending saves. The shell's own keys and the window's
 * stored geometry and placement complete it. The registry, the applied file parameters and the
 * save flags are shared by the whole process, without locking.
 */
#include "shell/settings.h"

#include "foundation/cipher.h"
#include "foundation/configuration_keys.h"
#include "foundation/configuration.h"
#include "foundation/dates.h"
#include "foundation/database.h"
#include "foundation/database_backup.h"
#include "foundation/database_snapshots.h"
#include "foundation/ini_file.h"
#include "foundation/strings.h"
#include "foundation/texts.h"
#include "media/media_lists.h"
#include "foundation/platform/program.h"
#include "shell/data_folder.h"
#include "shell/finalization.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <algorithm>

namespace ondi {

namespace {

Q_LOGGING_CATEGORY(lcParametres, "ondi.settings")

const QString kGeneral = QString::fromUtf8(kSectionGeneral);
const QString kOptions = QString::fromUtf8(kSectionOptions);
const QString kCleDatabase = QStringLiteral("Database");

// While true, a save skips the keys' writers, so that settings not read yet do not overwrite the
// stored ones. Lists and pending saves still run.
bool g_chargementEnCours = false;
// Local Unix seconds. A save moves it only when it ran to its end and was committed.
qint64 g_derniereSauvegarde = 0;

// A save that keeps failing (a full disk, a lost lock) is said once, with
// its reason, until a save goes through again.
bool g_echecSauvegardeSignale = false;

// One flag serves the three kinds of failure, so only the first reason is logged; a different one
// that follows it stays silent until a complete save lowers the flag.
void signalerEchecSauvegarde(const QString &texte)
{
    if (g_echecSauvegardeSignale)
        return;
    g_echecSauvegardeSignale = true;
    qCWarning(lcParametres).noquote() << texte << "(said once until a save goes through)";
}

} // namespace

// ---- The settings file ------------------------------------------------

QString CheminFichierParametres()
{
    return DossierDonnees() + NomExecutable() + QStringLiteral(".ini");
}

// A missing key takes the default given here; a number out of range is pulled to the nearest bound
// instead of being refused.
TParametresFichier LireFichierParametres(const QString &cheminIni)
{
    const TFichierIni ini(cheminIni);
    TParametresFichier p;
    // A floor only, with no ceiling: 20 becomes 50, 80 stays 80.
    p.MaxTelechargements = std::max(50, ini.LireEntier(kGeneral, QStringLiteral("Downloads"), 50));
    p.EcartTelechargements = std::clamp(ini.LireEntier(kGeneral, QStringLiteral("Téléchargements écart minutes"), 10),
                                        5, 720);
    p.EcartEcrans = std::clamp(ini.LireEntier(kGeneral, QStringLiteral("Ecrans écart minutes"), 5), 2, 15);
    // Must follow EcartEcrans, already bounded, since the copy has to stay below it. With a gap of
    // 2 and a copy of 5 the result is 1; as the gap is at least 2, it never falls under 1.
    p.CopieEcrans = std::min(std::max(1, ini.LireEntier(kGeneral, QStringLiteral("Ecrans copie minutes"), 2)),
                             p.EcartEcrans - 1);
    p.DelaiEnvoiServeurs = std::clamp(ini.LireEntier(kGeneral, QStringLiteral("Délai envoi serveurs"), 10), 5, 60);
    p.Langue = ini.LireChaine(kGeneral, QStringLiteral("Langue"));
    p.MessagesAnimateurs = ini.LireBooleen(kOptions, QStringLiteral("Messages animateurs"), false);
    p.MotDePasseMessages = ini.LireChaine(kOptions, QStringLiteral("Password")).trimmed();
    p.PluginODK = ini.LireChaine(kOptions, QStringLiteral("Plugin")).trimmed();
    p.PhraseChiffrement = ini.LireChaine(kOptions, QStringLiteral("Phrase chiffrement"));
    p.HoteServiceAudience = ini.LireChaine(kOptions, QStringLiteral("Service audience")).trimmed();
    return p;
}

// One instance for the process, built at the first call. Callers get a reference, so they see what
// AppliquerParametresFichier puts there later.
TParametresFichier &ParametresFichier()
{
    static TParametresFichier parametres;
    return parametres;
}

// Two of the values are also passed on through their own setters; writing into ParametresFichier()
// alone would not do that.
void AppliquerParametresFichier(const TParametresFichier &parametres)
{
    ParametresFichier() = parametres;
    DefinirMaxTelechargements(parametres.MaxTelechargements);
    DefinirPhraseChiffrement(parametres.PhraseChiffrement);
}

// Reads the file again, changes one key and saves it at once. The copy in ParametresFichier() is
// not updated: a caller that needs the new value in memory sets it there too.
void EcrireFichierParametres(const QString &section, const QString &cle, const QString &valeur)
{
    const QString chemin = CheminFichierParametres();
    TFichierIni ini(chemin);
    ini.EcrireChaine(section, cle, valeur);
    if (!ini.Enregistrer())
        throw EAdminRights(chemin);
}

// ---- The one-shot "Database" request ----------------------------------

QString CheminInstantaneLibre(const QString &cheminBDD)
{
    // Takes the first free number from 2 up, gaps included: with 2 and 4 present, it returns the
    // name for 3.
    for (int n = 2;; ++n) {
        const QString chemin = NomInstantane(cheminBDD, n);
        if (!QFileInfo::exists(chemin))
            return chemin;
    }
}

namespace {

// Canonical paths see through links and "..". They are empty for a file that does not exist, hence
// the test: two missing files would otherwise compare equal.
bool memeFichier(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Must succeed before the database is changed: a request left in the file would be carried out
// again at the next start, over the work done since.
bool retirerRequete(TFichierIni &ini)
{
    ini.SupprimerCle(kGeneral, kCleDatabase);
    return ini.Enregistrer();
}

// Works on a copy, so the requested path and any snapshot already noted go out with the failure.
TRequeteBaseTraitee echec(TRequeteBaseTraitee traitee, TResultatRequeteBase resultat, TCauseRequeteBase cause)
{
    traitee.resultat = resultat;
    traitee.cause = cause;
    return traitee;
}

} // namespace

// "*" asks for an empty database, any other text names the file to put in its place. The checks on
// that file come before the current database is touched, and each step that fails ends the
// treatment. FichierAbsent is the one outcome that keeps the request on purpose.
TRequeteBaseTraitee TraiterRequeteBaseDonnees(const QString &cheminIni, const QString &cheminBDD)
{
    TRequeteBaseTraitee traitee;
    TFichierIni ini(cheminIni);
    const QString requete = ini.LireChaine(kGeneral, kCleDatabase);
    traitee.cheminDemande = requete;
    if (requete.isEmpty())
        return traitee;
    constexpr auto kEchec = TResultatRequeteBase::Echec;

    if (requete == QStringLiteral("*")) {
        if (!retirerRequete(ini))
            return echec(traitee, kEchec, TCauseRequeteBase::FichierParametres);
        // A database that does not exist is already empty, which counts as success.
        bool reussi = !QFileInfo::exists(cheminBDD) || QFile::remove(cheminBDD);
        // SQLite keeps its rollback journal, write-ahead log and shared memory beside the database
        // under these names. Left behind, they could be taken for those of the next database
        // created at this path. Often none exists, so the results are not looked at.
        for (const char *suffixe : {"-journal", "-wal", "-shm"})
            QFile::remove(cheminBDD + QLatin1String(suffixe));
        if (!reussi)
            return echec(traitee, kEchec, TCauseRequeteBase::Suppression);
        traitee.resultat = TResultatRequeteBase::Videe;
        return traitee;
    }

    // A file that is not there yet (a removable disc, a share not mounted)
    // may be there next time.
    if (!QFileInfo(requete).isFile()) {
        traitee.resultat = TResultatRequeteBase::FichierAbsent;
        return traitee;
    }
    // Settled before any copy, as the file would be both source and destination. The request has
    // nothing left to do and is withdrawn.
    if (memeFichier(requete, cheminBDD)) {
        if (!retirerRequete(ini))
            return echec(traitee, kEchec, TCauseRequeteBase::FichierParametres);
        traitee.resultat = TResultatRequeteBase::Identique;
        return traitee;
    }
    // Copying anything over the database would lose it and then stop every
    // start on a file that does not open: only a database of ours replaces it.
    if (!EstBaseDonneesProgramme(requete)) {
        if (!retirerRequete(ini))
            return echec(traitee, kEchec, TCauseRequeteBase::FichierParametres);
        return echec(traitee, TResultatRequeteBase::Refusee, TCauseRequeteBase::PasUneBase);
    }
    // Withdrawn before the snapshot and the copy: if either fails, the next start does not try
    // again by itself.
    if (!retirerRequete(ini))
        return echec(traitee, kEchec, TCauseRequeteBase::FichierParametres);
    if (QFileInfo::exists(cheminBDD)) {
        // Without a copy of the current database nothing is overwritten: a failure here returns
        // before the replacement.
        const QString instantane = CheminInstantaneLibre(cheminBDD);
        // A damaged database does not go through the backup: keep its bytes.
        if (!CopierBaseDonnees(cheminBDD, instantane) && !QFile::copy(cheminBDD, instantane))
            return echec(traitee, kEchec, TCauseRequeteBase::Instantane);
        // The plain copy takes the source's permissions; the snapshot lies
        // in the data folder, whose files are the user's alone.
        QFile::setPermissions(instantane, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Noted before the replacement, so that a failed copy still tells where the previous
        // database was kept.
        traitee.instantane = instantane;
    }
    if (!CopierBaseDonnees(requete, cheminBDD))
        return echec(traitee, kEchec, TCauseRequeteBase::Copie);
    traitee.resultat = TResultatRequeteBase::Remplacee;
    return traitee;
}

// Builds the notice in the order: introduction, blank line, requested file, reason. Without a
// cause it is empty, as for a file that is not there yet, since that branch sets none.
QString TexteRequeteBaseNonTraitee(const TRequeteBaseTraitee &traitee)
{
    QString raison;
    switch (traitee.cause) {
    case TCauseRequeteBase::Aucune:
        return {};
    case TCauseRequeteBase::PasUneBase:
        raison = RemplacerTout(QStringLiteral("%"), QLatin1String(kNomProduit), Texte(691));
        break;
    case TCauseRequeteBase::FichierParametres:
        raison = RemplacerTout(QStringLiteral("%"), QDir::toNativeSeparators(CheminFichierParametres()), Texte(692));
        break;
    case TCauseRequeteBase::Instantane:
        raison = Texte(693);
        break;
    case TCauseRequeteBase::Copie:
        raison = Texte(694);
        break;
    case TCauseRequeteBase::Suppression:
        raison = Texte(695);
        break;
    }
    QString texte = Texte(690) + QStringLiteral("\n\n");
    // "*" is not a file, so no path line is shown for it.
    if (traitee.cheminDemande != QStringLiteral("*"))
        texte += QDir::toNativeSeparators(traitee.cheminDemande) + u'\n';
    return texte + raison;
}

// ---- The configuration keys -------------------------------------------

void TRegistreConfiguration::Ajouter(TClesConfiguration cles)
{
    for (TCleConfiguration &cle : cles)
        m_cles.push_back(std::move(cle));
}

// Position matters because readers and writers run in list order. When suivante is not registered,
// find_if gives the end and the entry is appended.
void TRegistreConfiguration::InsererAvant(const QString &suivante, TCleConfiguration entree)
{
    const auto position = std::find_if(m_cles.begin(), m_cles.end(),
                                       [&suivante](const TCleConfiguration &cle) { return cle.cle == suivante; });
    m_cles.insert(position, std::move(entree));
}

void TRegistreConfiguration::InsererApres(const QString &precedente, TCleConfiguration entree)
{
    auto position = std::find_if(m_cles.begin(), m_cles.end(),
                                 [&precedente](const TCleConfiguration &cle) { return cle.cle == precedente; });
    // An unknown precedente leaves the position at the end, which must not be advanced; the entry
    // is then appended.
    if (position != m_cles.end())
        ++position;
    m_cles.insert(position, std::move(entree));
}

// These run after the keys and inside the same transaction, even while a load is under way.
void TRegistreConfiguration::AjouterEnregistrementListes(std::function<void()> enregistrer)
{
    m_enregistrementsListes.push_back(std::move(enregistrer));
}

// These run before the save's transaction opens, in the order they were added.
void TRegistreConfiguration::AjouterSauvegardeEnAttente(std::function<void()> sauvegarder)
{
    m_sauvegardesEnAttente.push_back(std::move(sauvegarder));
}

// An exception from one reader propagates and leaves the keys after it unread. The loading flag is
// not touched here: the caller raises and lowers it with DefinirChargementEnCours.
void TRegistreConfiguration::ChargerConfiguration() const
{
    for (const TCleConfiguration &cle : m_cles) {
        if (cle.lire)
            cle.lire();
    }
}

// Runs the pending saves, then the keys and the lists in one transaction. True means that every
// step ran and the commit went through; no exception derived from std::exception leaves it.
bool TRegistreConfiguration::EnregistrerParametres() const
{
    bool complet = true;
    try {
        // First, each on its own commit as its own timer would run it (a
        // failure there is that save's to handle); a typed value taken into
        // its setting is then written with the keys.
        for (const auto &sauvegarder : m_sauvegardesEnAttente) {
            if (sauvegarder)
                sauvegarder();
        }
        // Opened only after the pending saves, which make their own commits.
        Transaction transaction;
        // The inner try keeps a writer's error from skipping the commit below. The writers and
        // lists that come after the failing one are not run.
        try {
            if (!ChargementEnCours()) {
                for (const TCleConfiguration &cle : m_cles) {
                    if (cle.ecrire)
                        cle.ecrire();
                }
            }
            for (const auto &enregistrer : m_enregistrementsListes) {
                if (enregistrer)
                    enregistrer();
            }
        } catch (const std::exception &e) {
            // What was written before the error is still committed.
            signalerEchecSauvegarde(QStringLiteral("the settings save stopped: ") + QString::fromUtf8(e.what()));
            complet = false;
        }
        if (!transaction.valider()) {
            // Nothing of this save is stored; the settings stay in memory
            // for the next one.
            signalerEchecSauvegarde(QStringLiteral("the settings save could not be committed"));
            return false;
        }
    } catch (const std::exception &e) {
        signalerEchecSauvegarde(QStringLiteral("the settings save could not start: ") + QString::fromUtf8(e.what()));
        return false;
    }
    // A partial save was committed but does not count as one: the last save's time stays as it was
    // and the failure flag stays up.
    if (!complet)
        return false;
    if (g_echecSauvegardeSignale)
        qCInfo(lcParametres) << "the settings are saved again";
    g_echecSauvegardeSignale = false;
    g_derniereSauvegarde = MaintenantUnixLocale();
    return true;
}

// The callbacks hold references to settings objects, such as those given to
// ClesConfigurationShell. Empty the registry before those objects go, or a later save would write
// through dangling references.
void TRegistreConfiguration::Vider()
{
    m_cles.clear();
    m_enregistrementsListes.clear();
    m_sauvegardesEnAttente.clear();
}

TRegistreConfiguration &RegistreConfiguration()
{
    static TRegistreConfiguration registre;
    return registre;
}

bool EnregistrerParametres()
{
    return RegistreConfiguration().EnregistrerParametres();
}

bool ChargementEnCours()
{
    return g_chargementEnCours;
}

// A plain flag that does not count nested loads: the last call wins.
void DefinirChargementEnCours(bool enCours)
{
    g_chargementEnCours = enCours;
}

qint64 DerniereSauvegardeParametres()
{
    return g_derniereSauvegarde;
}

// Sets the time without a save having taken place, so that an interval can be counted from a
// chosen moment such as the launch.
void DefinirDerniereSauvegardeParametres(qint64 moment)
{
    g_derniereSauvegarde = moment;
}

// ---- The shell's own keys ---------------------------------------------

int FormatIconesLu(int valeurStockee)
{
    return valeurStockee == 1 || valeurStockee == 2 ? valeurStockee : 0;
}

// The callbacks keep a reference to r and act on it at each load and save, so r must outlive their
// stay in the registry.
TClesConfiguration ClesConfigurationShell(TReglagesShell &r)
{
    TClesConfiguration cles;
    cles.push_back(CleBooleenne(QStringLiteral("Option SHIFT"), r.OptionShift, false));
    cles.push_back(CleBooleenne(QStringLiteral("Option archivage"), r.OptionArchivage, false));
    {
        const QString cle = QStringLiteral("Option archivage répertoire");
        // The key's name is captured by copy because the local one ends with this block, long
        // before the callbacks run.
        cles.push_back({cle,
                        [cle, &r] {
                            // Asked for at each read, as the default when no folder is stored.
                            const QString documents = QStandardPaths::writableLocation(
                                QStandardPaths::DocumentsLocation);
                            // The stored folder and the default both go through this check, and
                            // the setting keeps its result. The next save therefore writes the
                            // checked folder, not the text that was read.
                            r.OptionArchivageRepertoire = DossierArchivageUtilisable(LireConfiguration(cle, documents));
                        },
                        [cle, &r] { EcrireConfiguration(cle, r.OptionArchivageRepertoire); }});
    }
    cles.push_back(CleTexte(QStringLiteral("Option nom radio"), r.NomRadio));
    cles.push_back(CleTexte(QStringLiteral("Option URL radio"), r.URLRadio));
    cles.push_back(CleTexte(QStringLiteral("Option Responsable radio"), r.ResponsableRadio));
    cles.push_back(CleTexte(QStringLiteral("Option Mail radio"), r.MailRadio));
    cles.push_back(CleTexte(QStringLiteral("Option Téléphone radio"), r.TelephoneRadio));
    cles.push_back(CleTexte(QStringLiteral("Option Bannière radio"), r.BanniereRadio));
    {
        const QString cle = QStringLiteral("Format icônes");
        // Normalised on reading: a stored 5 becomes 0, and the next save writes that 0 back.
        cles.push_back({cle, [cle, &r] { r.FormatIcones = FormatIconesLu(LireConfigurationEntier(cle, 0)); },
                        [cle, &r] { EcrireConfigurationEntier(cle, r.FormatIcones); }});
    }
    {
        const QString cle = QStringLiteral("Couleur");
        cles.push_back({cle, [cle, &r] { r.Couleur = LireConfigurationEntier(cle, 4227327); },
                        [cle, &r] { EcrireConfigurationEntier(cle, r.Couleur); }});
    }
    return cles;
}

// Each writer keeps its own copy of fenetreNormale but refers to g, which must stay alive as long
// as the keys are registered.
TClesConfiguration ClesConfigurationFenetre(TGeometrieFenetre &g, std::function<bool()> fenetreNormale)
{
    // The pointer to member lets one builder serve the four fields; taille marks the two sizes,
    // which are subject to the window's state, unlike the position.
    const auto cle = [&g, fenetreNormale](const QString &nom, std::optional<int> TGeometrieFenetre::*champ,
                                          bool taille) -> TCleConfiguration {
        return {nom,
                [nom, &g, champ] {
                    // Missing or not a number: as never stored.
                    bool ok = false;
                    // Read as text to tell a missing value from a stored 0: "" and "abc" leave ok
                    // false, " 800 " gives 800.
                    const int valeur = LireConfiguration(nom).trimmed().toInt(&ok);
                    g.*champ = ok ? std::optional<int>(valeur) : std::nullopt;
                },
                [nom, &g, champ, taille, fenetreNormale] {
                    // A field without a value writes nothing, so a missing key is not created with
                    // an invented number.
                    if ((g.*champ) && (!taille || !fenetreNormale || fenetreNormale()))
                        EcrireConfigurationEntier(nom, *(g.*champ));
                }};
    };
    return {cle(QStringLiteral("Width"), &TGeometrieFenetre::Width, true),
            cle(QStringLiteral("Height"), &TGeometrieFenetre::Height, true),
            cle(QStringLiteral("Left"), &TGeometrieFenetre::Left, false),
            cle(QStringLiteral("Top"), &TGeometrieFenetre::Top, false)};
}

// Settles the size first, then the position that keeps this size within aire. With an area of 1920
// by 1040 at (0, 0), nothing stored and a first size of 1000 by 700, the window opens at (460,
// 170).
QRect PlacerFenetre(const TGeometrieFenetre &stockee, const QRect &aire, QSize premiere, int largeurMin)
{
    const int largeurZone = aire.width();
    const int hauteurZone = aire.height();
    premiere = premiere.boundedTo(QSize(largeurZone, hauteurZone));
    // A size kept from a larger screen would put part of the pages out of
    // reach: the window then opens as on a first start.
    const bool garde = (!stockee.Width || *stockee.Width <= largeurZone)
        && (!stockee.Height || *stockee.Height <= hauteurZone);
    // If either stored size exceeds the area, both are dropped: 2560 by 700 on a width of 1920
    // opens at the first size. The stored position is still used. largeurMin wins over everything,
    // even over a narrower area.
    const int largeur = std::max(largeurMin, garde ? stockee.Width.value_or(premiere.width()) : premiere.width());
    // A negative stored height becomes 0.
    const int hauteur = std::max(0, garde ? stockee.Height.value_or(premiere.height()) : premiere.height());
    // The part of the window off the area would lie under a panel or past
    // the screen, out of the operator's reach.
    const auto place = [](std::optional<int> valeur, int debut, int fin, int etendue) {
        // Centred in the area; when the window is larger than the area the half-gap is negative,
        // and the start edge is used instead.
        if (!valeur)
            return std::max(debut, debut + (fin - debut - etendue) / 2);
        // With an area from 0 to 1920 and a width of 1000, a stored 1500 comes back to 920. The
        // start edge is applied last, so an oversized window overflows on the far side only.
        return std::max(debut, std::min(*valeur, fin - etendue));
    };
    return {place(stockee.Left, aire.x(), aire.x() + aire.width(), largeur),
            place(stockee.Top, aire.y(), aire.y() + aire.height(), hauteur), largeur, hauteur};
}

} // namespace ondi
