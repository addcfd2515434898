/*
 * Keeps a limited series of copies of the database beside its file, numbered from 2 with the
 * oldest lowest. A refresh first closes the gaps in the numbers, then takes a new copy if asked,
 * and last lists what is on disk, newest first. That order matters, because the next free number
 * is worked out from the count alone. A copy is tied to the state it holds by its modification
 * time, which is set to the database file's. A separate check reads the version inside another
 * database file to tell whether it can be imported.
 */
#include "foundation/database_snapshots.h"

#include "foundation/database.h"
#include "foundation/database_backup.h"
#include "foundation/dates.h"
#include "foundation/files.h"
#include "foundation/versions.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <vector>

namespace ondi {
namespace {

Q_LOGGING_CATEGORY(lcInstantanes, "ondi.instantanes")

constexpr int kPremierInstantane = 2;

// The numbers of the existing snapshots, in increasing order: every number
// below 100, then on while files follow.
std::vector<int> numerosExistants(const QString &cheminBDD)
{
    std::vector<int> numeros;
    for (int n = kPremierInstantane;; ++n) {
        const bool existe = QFileInfo::exists(NomInstantane(cheminBDD, n));
        if (existe)
            numeros.push_back(n);
        else if (n >= 100)
            break;
    }
    return numeros;
}

void deplacer(const QString &cheminBDD, int de, int vers)
{
    // A snapshot already in its place is left alone; renaming it onto itself would fail and log a
    // needless warning.
    if (de == vers)
        return;
    // QFile::rename does not overwrite, so the target number must be free; otherwise the file
    // keeps its old number.
    if (!QFile::rename(NomInstantane(cheminBDD, de), NomInstantane(cheminBDD, vers)))
        qCWarning(lcInstantanes).noquote() << "cannot renumber" << NomInstantane(cheminBDD, de);
}

// Renumbers to 2, 3, ...; the oldest beyond ten are deleted. Gives how many
// remain.
int renumeroter(const QString &cheminBDD)
{
    // Files 2, 5 and 7 become 2, 3 and 4, and the result is 3.
    std::vector<int> numeros = numerosExistants(cheminBDD);
    while (numeros.size() > kMaxInstantanes) {
        SupprimerFichier(NomInstantane(cheminBDD, numeros.front()));
        numeros.erase(numeros.begin());
    }
    // Each target is below or at its source and already vacated.
    for (std::size_t i = 0; i < numeros.size(); ++i)
        deplacer(cheminBDD, numeros[i], kPremierInstantane + int(i));
    // Counted again on disk, since a deletion or a renaming may have failed.
    return int(numerosExistants(cheminBDD).size());
}

// Gives the copy the database file's time (a copy of an unchanged database
// is then recognised); a copy that cannot be dated is kept all the same.
bool dater(const QString &copie, const QDateTime &date)
{
    QFile fichier(copie);
    if (!date.isValid() || !fichier.open(QIODevice::ReadWrite)
        || !fichier.setFileTime(date, QFileDevice::FileModificationTime))
        qCWarning(lcInstantanes).noquote() << "cannot date the copy" << copie;
    // True even after the warning, so that the && in prendreNouveau does not count an undated copy
    // as a failed one.
    return true;
}

// Expects nombre snapshots numbered without gaps from 2. A given copier is used only while the
// connection is open, and its copy is not dated here, so it must set the time itself for the next
// call to recognise it.
void prendreNouveau(const QString &cheminBDD, int nombre, const TCopieInstantane &copier)
{
    const QDateTime dateBase = DateFichier(cheminBDD);
    for (int n = kPremierInstantane; n < kPremierInstantane + nombre; ++n) {
        if (DateFichier(NomInstantane(cheminBDD, n)) == dateBase)
            return;
    }
    // With ten snapshots, 2 is deleted, 3 to 11 move down to 2 to 10 in rising order, each into
    // the number just freed, and the new copy becomes 2 + 9 = 11.
    if (nombre >= kMaxInstantanes) {
        SupprimerFichier(NomInstantane(cheminBDD, kPremierInstantane));
        for (int n = kPremierInstantane + 1; n < kPremierInstantane + nombre; ++n)
            deplacer(cheminBDD, n, n - 1);
        nombre = kMaxInstantanes - 1;
    }
    const QString destination = NomInstantane(cheminBDD, kPremierInstantane + nombre);
    // Before the database opens (a start after an update keeps the older
    // version's database), the file itself is copied.
    bool copiee = false;
    if (!ConnexionBDD())
        copiee = CopierBaseDonnees(cheminBDD, destination) && dater(destination, dateBase);
    else if (copier)
        copiee = copier(destination);
    else
        copiee = CopierBaseDonneesOuverteDatee(destination);
    if (!copiee)
        qCWarning(lcInstantanes).noquote() << "cannot take the snapshot" << destination;
}

} // namespace

QString NomInstantane(const QString &cheminBDD, int n)
{
    const QFileInfo info(cheminBDD);
    const QString suffixe = info.suffix();
    // The number goes before the last suffix: base.db gives "base (2).db". arg applies to the
    // literal alone, so a %1 in the path stays as it is.
    QString chemin = info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(" (%1)").arg(n);
    if (!suffixe.isEmpty())
        chemin += u'.' + suffixe;
    return chemin;
}

bool CopierBaseDonneesOuverteDatee(const QString &destination, const std::function<bool()> &arreter)
{
    if (!CopierBaseDonneesOuverte(destination, arreter))
        return false;
    // Without this the copy would bear the time it was made, and prendreNouveau would copy an
    // unchanged database again.
    dater(destination, QFileInfo(CheminBDD()).lastModified());
    return true;
}

TBaseImportable EtatBaseDonneesImportable(const QString &chemin)
{
    if (!EstBaseDonneesProgramme(chemin))
        return TBaseImportable::Etrangere;
    sqlite3 *handle = nullptr;
    QString version;
    if (sqlite3_open_v2(chemin.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *requete = nullptr;
        if (sqlite3_prepare_v2(handle, "SELECT Valeur FROM configuration WHERE Cle = 'version'", -1, &requete, nullptr)
                == SQLITE_OK
            && sqlite3_step(requete) == SQLITE_ROW) {
            // A NULL value gives an empty string, treated below like a missing version:
            // importable.
            version = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(requete, 0)));
        }
        // Must come before the close, which SQLite refuses while a statement is open; finalizing a
        // null statement does nothing.
        sqlite3_finalize(requete);
    }
    // Also needed after a failed open, which usually still leaves a handle to release.
    sqlite3_close(handle);
    return version.isEmpty() || !VersionPlusRecente(version, QLatin1String(kVersionSchema))
        ? TBaseImportable::Importable
        : TBaseImportable::PlusRecente;
}

TListeInstantanes ActualiserInstantanes(const QString &cheminBDD, bool avecNouveau, const TCopieInstantane &copier)
{
    int nombre = renumeroter(cheminBDD);
    if (avecNouveau)
        prendreNouveau(cheminBDD, nombre, copier);

    TListeInstantanes liste;
    // From the highest number down, so the newest comes first. A number without a valid date is
    // skipped, and both lists grow together, so one index serves for both.
    for (int n = kPremierInstantane + kMaxInstantanes - 1; n >= kPremierInstantane; --n) {
        const QString chemin = NomInstantane(cheminBDD, n);
        const QDateTime date = DateFichier(chemin);
        if (!date.isValid())
            continue;
        liste.Chemins << chemin;
        // The size already includes this path, so the displayed numbers start at 1 and differ from
        // those in the file names.
        liste.Textes << QStringLiteral("%1. ").arg(liste.Chemins.size())
                + FormaterDate(QStringLiteral("- hh:nn:ss"), false, true, date);
    }
    return liste;
}

} // namespace ondi
