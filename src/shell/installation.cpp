/*
 * Records an installation on the system, prepares its folders and files at start, and removes it
 * all again. PreparerDossierDonnees has to run before DeplacerFichiersProgramme, because it may
 * redirect DossierDonnees() to the program folder. For removal, TDesinstallation asks its
 * questions through hooks and keeps the copy target in m_cibleCopie; NettoyerInstallation then
 * repeats that copy and deletes. The checksum of the program folder ties the registry key to one
 * installation.
 */
#include "shell/installation.h"

#include <exception>
#include <utility>

#include "foundation/checksums.h"
#include "foundation/database_backup.h"
#include "foundation/database_snapshots.h"
#include "foundation/files.h"
#include "foundation/ini_file.h"
#include "foundation/platform/association.h"
#include "foundation/platform/folders.h"
#include "foundation/platform/processes.h"
#include "foundation/platform/registry.h"
#include "foundation/platform/shortcuts.h"
#include "foundation/safe_format.h"
#include "foundation/strings.h"
#include "foundation/texts.h"
#include "shell/data_folder.h"
#include "shell/language.h"
#include "shell/settings.h"
#include "shell/startup.h"

#include "version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcInstallation, "ondivelkaster.shell.installation", QtInfoMsg)

namespace ondi {

namespace {

const QString kExtensionTitres = QStringLiteral(".odk");
constexpr int kTexteCopieEchouee = 1071; // "La copie de la base de données vers %s a échoué :|%s||..."
constexpr auto kParentDesinstallation = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

QString dossierAvecBarre(const QString &dossier)
{
    return dossier.endsWith(u'/') ? dossier : dossier + u'/';
}

// Creates the folder 0700, with the missing folders on its way (as XDG asks
// of the folders it names: a permissive umask must not open them to others).
bool creerDossierPrive(const QString &dossier)
{
    const QFileInfo info(dossier);
    // An existing folder ends the recursion with its permissions untouched; PreparerDossierDonnees
    // tightens the data folder itself afterwards.
    if (info.isDir())
        return true;
    // Expects a path without a final "/": for "/a/b/" path() gives "/a/b", the same folder, and
    // not its parent.
    const QString parent = info.path();
    // The root is its own parent, so equality means there is nowhere higher to go and the
    // recursion must stop.
    if (parent == dossier || !creerDossierPrive(parent))
        return false;
    // mkdir also fails when something else has created the folder since the test above, so its
    // presence decides the result.
    return QDir().mkdir(dossier, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)
        || QFileInfo(dossier).isDir();
}

} // namespace

QString NomSommeInstallation(const QString &dossierProgramme)
{
    // The slash is added before the checksum so that "/opt/odk" and "/opt/odk/" give the same
    // name.
    const QString dossier = dossierAvecBarre(dossierProgramme);
    const QString longue = CheminLong(dossier);
    return CRC32EnHexa(CRC32Chaine((longue.isEmpty() ? dossier : longue).trimmed().toUpper()));
}

QString CleDesinstallation(const QString &nomSomme)
{
    return QLatin1String(kParentDesinstallation) + QStringLiteral("ODK_") + nomSomme;
}

bool EcrireEntreeDesinstallation(const QString &executable)
{
    const QFileInfo info(executable);
    const QString dossier = dossierAvecBarre(info.absolutePath());
    const QString cle = CleDesinstallation(NomSommeInstallation(dossier));
    const QString version = VersionProgramme(4);
    // UninstallString puts the path in quotes, so a folder name with spaces still reads as one
    // program path followed by /U.
    const QList<std::pair<const char *, QString>> valeurs = {
        {"InstallLocation", dossier},
        {"DisplayName", QLatin1String(kNomProduit) + u' ' + version},
        {"DisplayVersion", version},
        {"DisplayIcon", info.absoluteFilePath()},
        {"HelpLink", QStringLiteral(ONDI_ADRESSE_EDITEUR)},
        {"Publisher", QStringLiteral("BRUNDA-KEL")},
        {"UninstallString", u'"' + info.absoluteFilePath() + QStringLiteral("\" /U")},
    };
    // The first write that fails ends the loop; values written before it stay in the key.
    for (const auto &[nom, valeur] : valeurs) {
        if (!EcrireValeurRegistre(RacineRegistre::LocalMachine, cle, QLatin1String(nom), valeur))
            return false;
    }
    return true;
}

QString CheminRaccourci(const QString &cible, const QString &dossier, const QString &nom)
{
    const QString base = dossierAvecBarre(dossier);
    const QString extension = QStringLiteral(".desktop");
    QString resultat;
    // Case counts in names here: the ".odk" handler "ondivelkaster-odk.desktop"
    // also runs this program and is no shortcut.
    const QStringList entrees = QDir(base).entryList({nom + QStringLiteral("*") + extension},
                                                     QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive,
                                                     QDir::Name);
    // No early exit: the list is sorted by name, and a later match replaces an earlier one.
    for (const QString &entree : entrees) {
        if (LireRaccourci(base + entree, 1) == cible)
            resultat = base + entree;
    }
    if (!resultat.isEmpty())
        return resultat;
    // A file found at the plain name runs something else, since a match would have been returned
    // above; it must not be overwritten.
    const QString simple = base + nom + extension;
    if (!QFileInfo::exists(simple))
        return simple;
    // The plain name counts as the first, so numbering starts at 2. With the plain name and " (2)"
    // both held by other targets, the result is " (3)".
    for (int n = 2;; ++n) {
        const QString candidat = base + nom + QStringLiteral(" (%1)").arg(n) + extension;
        if (!QFileInfo::exists(candidat) || LireRaccourci(candidat, 1) == cible)
            return candidat;
    }
}

bool RaccourciPresent(const QString &executable, const QString &dossier)
{
    // CheminRaccourci also answers with names that are still free, so only the file's existence
    // shows that a shortcut is there.
    return QFileInfo::exists(CheminRaccourci(executable, dossier, QLatin1String(kNomProduit)));
}

bool AppliquerRaccourci(const QString &executable, const QString &dossier, bool present, const QString &description,
                        const QString &arguments)
{
    const QString chemin = CheminRaccourci(executable, dossier, QLatin1String(kNomProduit));
    if (present)
        return CreerRaccourci(executable, chemin, description, arguments);
    // The path is either free or this executable's own shortcut, so other programs' files are left
    // alone. A file already absent counts as success.
    return !QFileInfo::exists(chemin) || QFile::remove(chemin);
}

// --- The first run's chores ---------------------------------------------------------

void PreparerDossierDonnees()
{
    // The settings file holds the messages password in clear and the
    // database the servers' credentials: the folder is the user's alone,
    // and so is what an older version left in it readable by all.
    const QString dossier = QDir::cleanPath(DossierDonnees());
    // When the data folder cannot be created, the program folder serves.
    if (!creerDossierPrive(dossier)) {
        qCWarning(lcInstallation).noquote()
            << "cannot create the data folder" << DossierDonnees() << "- using the program folder";
        // Later calls of DossierDonnees() now give the program folder. The return skips
        // RendreDossierPrive, which would otherwise be applied to that folder.
        DefinirDossierDonnees(DossierExecutable());
        return;
    }
    // A failure is only logged: the folder exists, and the start goes on with it.
    if (!RendreDossierPrive(dossier))
        qCWarning(lcInstallation).noquote() << "cannot make the data folder private:" << dossier;
}

void DeplacerFichiersProgramme()
{
    // What an older version kept beside the executable now lives in the data
    // folder; when both have a file, the data folder's is the one used.
    const QString base = DossierExecutable() + NomExecutable();
    for (const char *extension : {".db", ".ini", ".txt", ".lng"})
        DeplacerVersDossierDonnees(base + QLatin1String(extension), DossierDonnees());
    // Numbers 2 to 11 inclusive, ten snapshots; NettoyerInstallation uses the same bounds, and the
    // two loops must stay in step.
    for (int n = 2; n <= 11; ++n)
        DeplacerVersDossierDonnees(NomInstantane(base + QStringLiteral(".db"), n), DossierDonnees());
}

void RenommerFichierServeurs()
{
    const QString ancien = DossierExecutable() + NomExecutable() + QStringLiteral(".serveurs");
    const QString nouveau = DossierExecutable() + NomExecutable() + QStringLiteral(".diff");
    // When both files exist nothing is renamed, which keeps the content of the ".diff" file.
    if (QFileInfo::exists(ancien) && !QFileInfo::exists(nouveau))
        QFile::rename(ancien, nouveau);
}

void CreerRaccourcisPremierDemarrage(const QString &description)
{
    const QString nom = QLatin1String(kNomProduit) + QStringLiteral(".lnk");
    for (const auto &[dossier, arguments] :
         {std::pair{Dossier::Demarrage, QStringLiteral("/P")}, std::pair{Dossier::Programmes, QString()}}) {
        const QString emplacement = DossierSpecial(dossier);
        // Each folder is tried on its own: a failure is logged and the loop goes on to the next.
        if (!EstDossierSpecialValide(emplacement)
            || !CreerRaccourci(CheminExecutable(), emplacement + nom, description, arguments))
            qCWarning(lcInstallation).noquote() << "cannot create the shortcut in" << emplacement;
    }
}

void InstallerFichierLangue(const QString &cheminLangue, bool apresInstallation)
{
    // For an ordinary start with the file present, this also skips the association below, not just
    // the language resource.
    if (!apresInstallation && QFileInfo::exists(cheminLangue))
        return;
    // Nothing here stops the start: the next step writes the built-in
    // language into whatever file there is.
    try {
        // Only the state -1 leads to an association, so one that another program holds is kept.
        if (EtatAssociationExtension(kExtensionTitres) == -1
            && !AssocierExtension(kExtensionTitres, CheminExecutable(), QLatin1String(kNomProduit)))
            qCWarning(lcInstallation) << "cannot associate the title description files";
        // The deletion must come before the writing: when the program folder serves as data
        // folder, cheminLangue may be this very file, and the reverse order would remove what was
        // just installed.
        SupprimerFichier(DossierExecutable() + NomExecutable() + QStringLiteral(".lng"));
        InstallerRessourceLangue(cheminLangue);
    } catch (const std::exception &e) {
        qCInfo(lcInstallation).noquote() << "language resource not installed:" << e.what();
    }
}

// --- The uninstall ------------------------------------------------------------------

TDesinstallation::TDesinstallation()
    : Executable(CheminExecutable())
    , Dossier(DossierDonnees())
    , Terminer([] { SupprimerProgramme({}); })
{
}

QString TDesinstallation::Titre() const
{
    return QLatin1String(kNomProduit) + u' ' + VersionProgramme(4);
}

QString TDesinstallation::BaseDonnees() const
{
    // completeBaseName() drops only the last suffix: "odk.bin" with the data folder "/d/" gives
    // "/d/odk.db".
    return Dossier + QFileInfo(Executable).completeBaseName() + QStringLiteral(".db");
}

QString TDesinstallation::BaseProgramme() const
{
    const QFileInfo info(Executable);
    return dossierAvecBarre(info.absolutePath()) + info.completeBaseName() + QStringLiteral(".db");
}

// Must run before texte() can answer in the user's language; until then m_langue is empty and the
// French text is returned. The flag keeps the first value read for later calls.
void TDesinstallation::lireTextes()
{
    if (m_textesLus)
        return;
    m_textesLus = true;
    const QString nom = QFileInfo(Executable).completeBaseName();
    m_langue = TFichierIni(Dossier + nom + QStringLiteral(".ini"))
                   .LireChaine(QString::fromUtf8(kSectionGeneral), QStringLiteral("Langue"));
}

QString TDesinstallation::texte(int numero) const
{
    const QString francais = TexteFrancais(numero);
    if (m_langue.isEmpty())
        return francais;
    const QString nom = QFileInfo(Executable).completeBaseName();
    // The language is the section and the number makes the key, such as STRING117 for 117; the
    // French text is the default.
    return TFichierIni(Dossier + nom + QStringLiteral(".lng"))
        .LireChaine(m_langue, QStringLiteral("STRING%1").arg(numero), francais);
}

QString TDesinstallation::PremiereQuestion() const
{
    const QString texteQuestion = texte(117) + QStringLiteral("\n\n") + texte(256) + u' '
        + dossierAvecBarre(QFileInfo(Executable).absolutePath());
    return RemplacerTout(QStringLiteral("%"), Titre(), texteQuestion);
}

bool TDesinstallation::ConfirmerDesinstallation()
{
    // Forgets the target of an earlier attempt; otherwise, after a "No" this time,
    // NettoyerInstallation would still copy to it.
    m_cibleCopie.clear();
    lireTextes();
    // A hook that is not set counts as a refusal, here and for the two other questions: with
    // nobody to ask, nothing is removed.
    if (!Confirmer || !Confirmer(Titre(), PremiereQuestion()))
        return false;
    if (!Demander)
        return false;
    // "No" goes on with m_cibleCopie empty, so no copy is made later; "Yes" goes on only if the
    // copy succeeds.
    switch (Demander(Titre(), u'\n' + texte(260))) {
    case Reponse::Annuler:
        return false;
    case Reponse::Non:
        return true;
    case Reponse::Oui:
        return CopierBaseAvantDesinstallation();
    }
    // A value outside the three answers counts as a refusal.
    return false;
}

bool TDesinstallation::CopierBaseAvantDesinstallation()
{
    if (!ChoisirFichier)
        return false;
    // The pattern "(*.*)" becomes "(*)" so that names without a dot match too.
    const QString filtre = texte(257) + QStringLiteral(" (*.db);;")
        + texte(121).replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
    const QString bureau = DossierSpecial(Dossier::Bureau);
    const QString choisi = ChoisirFichier(texte(261), EstDossierSpecialValide(bureau) ? bureau : QDir::homePath(),
                                          filtre);
    if (choisi.isEmpty())
        return false;
    // Copying the database onto itself would leave nothing once the data
    // folder is gone.
    const QString cible = QFileInfo(choisi).absoluteFilePath();
    const QString source = QFileInfo(BaseDonnees()).absoluteFilePath();
    const QString cibleLongue = CheminLong(cible);
    const QString sourceLongue = CheminLong(source);
    // The long forms catch a second spelling of the same file. They are compared only when the
    // target has one, since two empty results would look equal and refuse a good target. Case is
    // ignored: "/d/ODK.db" is refused for "/d/odk.db".
    if (cible.compare(source, Qt::CaseInsensitive) == 0
        || (!cibleLongue.isEmpty() && cibleLongue.compare(sourceLongue, Qt::CaseInsensitive) == 0))
        return false;
    if (!copierBase(cible))
        return false;
    // Set only after a successful copy, because NettoyerInstallation takes a non-empty target as
    // the order to copy again.
    m_cibleCopie = cible;
    return true;
}

bool TDesinstallation::copierBase(const QString &cible) const
{
    QString raison;
    if (CopierBaseDonnees(BaseDonnees(), cible, &raison))
        return true;
    qCWarning(lcInstallation).noquote() << "the copy of the database failed; nothing was uninstalled:" << raison;
    // "|" becomes a line break before the values go in, so a "|" inside the path or the reason
    // stays as it is.
    if (Signaler)
        Signaler(Titre(), FormaterSansErreur(texte(kTexteCopieEchouee).replace(u'|', u'\n'), {cible, raison}));
    return false;
}

bool TDesinstallation::NettoyerInstallation()
{
    // An empty target means that no copy was wanted. This has to stay ahead of the deletions,
    // since removing the data folder takes the source database with it.
    if (!m_cibleCopie.isEmpty() && !copierBase(m_cibleCopie))
        return false;
    const QFileInfo info(Executable);
    const QString nom = info.completeBaseName();
    const QString dossierProgramme = dossierAvecBarre(info.absolutePath());
    for (const char *extension : {".ini", ".lng", ".txt"})
        SupprimerFichier(Dossier + nom + QLatin1String(extension));
    // This is the database beside the executable; the one in the data folder goes with that folder
    // below.
    SupprimerFichier(BaseProgramme());
    SupprimerFichier(dossierProgramme + QStringLiteral("CurrentSong.txt"));

    // Only this installation's shortcuts: another installation may hold the
    // plain name.
    for (const ondi::Dossier dossier : {Dossier::Programmes, Dossier::Bureau, Dossier::Demarrage}) {
        const QString emplacement = DossierSpecial(dossier);
        if (!EstDossierSpecialValide(emplacement))
            continue;
        const QString raccourci = CheminRaccourci(info.absoluteFilePath(), emplacement, QLatin1String(kNomProduit));
        // CheminRaccourci may return a name that is still free, so both the file and its target
        // are checked before deleting.
        if (QFileInfo::exists(raccourci) && LireRaccourci(raccourci, 1) == info.absoluteFilePath())
            SupprimerFichier(raccourci);
    }
    // Tested first so that an association held by another program stays in place.
    if (ExtensionAssociee(kExtensionTitres))
        DissocierExtension(kExtensionTitres);
    for (int n = 2; n <= 11; ++n)
        SupprimerFichier(NomInstantane(BaseProgramme(), n));
    SupprimerDossier(Dossier);
    // rmdir removes only an empty folder, so the parent stays while another installation has data
    // in it. cleanPath drops the final "/" first: "/a/X/1A2B3C4D/" then gives "/a/X", where
    // absolutePath() would otherwise give the data folder itself.
    QDir().rmdir(QFileInfo(QDir::cleanPath(Dossier)).absolutePath());
    // The name is derived from the folder in the same way as in EcrireEntreeDesinstallation, so
    // this is the key written there.
    SupprimerCleRegistre(RacineRegistre::LocalMachine, CleDesinstallation(NomSommeInstallation(dossierProgramme)));
    // Has to be the last step, because the default hook ends the process. A hook that returns lets
    // the caller see true.
    if (Terminer)
        Terminer();
    return true;
}

} // namespace ondi
