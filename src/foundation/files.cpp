/*
 * Deletes, measures, names, tests and writes files for the rest of the program, on top of Qt,
 * std::filesystem and direct POSIX calls. Folder deletion has one gate: dossierSupprimable turns
 * the caller's path into a resolved one or refuses it, and viderArbre then works from that
 * resolved path, with Relance keeping the window alive meanwhile. Dated names are expanded from a
 * pattern first and cleaned afterwards, so the inserted text is cleaned too. The routines for
 * private files do not rely on the mode given at creation, which has no effect on a file that
 * already exists.
 */
#include "foundation/files.h"

#include "foundation/datetime_format.h"
#include "foundation/platform/folders.h"
#include "foundation/platform/program.h"
#include "foundation/texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ondi {
namespace {

fs::path versChemin(const QString &chemin)
{
    return fs::path(QFile::encodeName(chemin).toStdString());
}

// Blanks and control characters at both ends, as the file-name rules count
// them (a no-break space is part of a name).
QString rogner(const QString &texte)
{
    qsizetype debut = 0;
    qsizetype fin = texte.size();
    // The bounds stop at each other, so a text made only of blanks ends with debut equal to fin
    // and gives an empty result.
    while (debut < fin && texte.at(debut).unicode() <= u' ')
        ++debut;
    while (fin > debut && texte.at(fin - 1).unicode() <= u' ')
        --fin;
    return texte.mid(debut, fin - debut);
}

// The folder, resolved, when it may be emptied or removed: an existing real
// folder (not a link) strictly inside the data home. The parent is
// canonicalised so that "..", links along the way and a data home reached
// through a link are all judged on the real location.
std::optional<fs::path> dossierSupprimable(const QString &dossier)
{
    const QString domicile = DossierSpecial(Dossier::DonneesApplication);
    if (!EstDossierSpecialValide(domicile) || dossier.isEmpty())
        return std::nullopt;
    std::error_code ec;
    const fs::path racine = fs::canonical(versChemin(domicile), ec);
    // A data home that resolves to "/" would put the whole disk inside it, so nothing may be
    // deleted then.
    if (ec || racine == racine.root_path())
        return std::nullopt;

    // absolute() only prefixes the current folder and resolves no link, so the last component is
    // still the name the caller gave and can be tested as a link below.
    std::string brut = fs::absolute(versChemin(dossier), ec).string();
    if (ec)
        return std::nullopt;
    // With a final "/" the path's filename() would be empty and the folder refused.
    while (brut.size() > 1 && brut.back() == '/')
        brut.pop_back();
    const fs::path chemin(brut);
    const fs::path nom = chemin.filename();
    if (nom.empty() || nom == "." || nom == "..")
        return std::nullopt;
    const fs::path parent = fs::canonical(chemin.parent_path(), ec);
    if (ec)
        return std::nullopt;
    // Compared component by component, not as text: with a root of /home/u/data, the parent
    // /home/u/data2 differs at its last component and is refused. The root itself is refused too,
    // because its parent /home/u ends before the root does; a direct child has the root as parent
    // and passes.
    const auto [finRacine, finParent] = std::mismatch(racine.begin(), racine.end(), parent.begin(), parent.end());
    if (finRacine != racine.end())
        return std::nullopt;

    const fs::path cible = parent / nom;
    // symlink_status does not follow a link, so a link to a folder shows its own type and is
    // refused.
    const fs::file_status etat = fs::symlink_status(cible, ec);
    if (ec || etat.type() != fs::file_type::directory)
        return std::nullopt;
    return cible;
}

// Lets the window repaint during a long deletion, at most every 50 ms, and
// only when called on the thread that owns the application object.
class Relance
{
public:
    Relance()
    {
        const QCoreApplication *application = QCoreApplication::instance();
        m_actif = application && QThread::currentThread() == application->thread();
        m_chrono.start();
    }
    void entreeTraitee()
    {
        if (m_actif && m_chrono.elapsed() >= 50) {
            QCoreApplication::processEvents();
            // Restarted after the events are handled, so the next 50 ms do not include the time
            // they took.
            m_chrono.restart();
        }
    }

private:
    bool m_actif = false;
    QElapsedTimer m_chrono;
};

// Depth first; a link (to a folder or not) is an entry like a file and is
// removed as a link. Goes on after a failure so that as much as possible
// goes, and reports it at the end.
bool viderArbre(const fs::path &dossier, Relance &relance)
{
    // ec belongs to the iteration and ecEntree to one entry: a failed increment moves the iterator
    // to the end, which stops the loop, and ec is still there for the final result.
    std::error_code ec;
    fs::directory_iterator it(dossier, ec);
    if (ec)
        return false;
    bool reussi = true;
    for (const fs::directory_iterator fin; it != fin; it.increment(ec)) {
        const fs::path entree = it->path();
        std::error_code ecEntree;
        const fs::file_status etat = fs::symlink_status(entree, ecEntree);
        if (!ecEntree && etat.type() == fs::file_type::directory) {
            // A folder without write access cannot lose its entries.
            fs::permissions(entree, fs::perms::owner_all, fs::perm_options::add, ecEntree);
            if (!viderArbre(entree, relance))
                reussi = false;
        }
        // A refused permission change is not a failure in itself; the removal below decides.
        ecEntree.clear();
        // remove() takes only an empty folder, so one that kept an entry fails here as well. It
        // also returns false without an error when the entry has already gone, and that counts as
        // a failure.
        if (!fs::remove(entree, ecEntree) || ecEntree)
            reussi = false;
        relance.entreeTraitee();
    }
    return reussi && !ec;
}

} // namespace

void SupprimerFichier(const QString &fichier)
{
    if (fichier.isEmpty())
        return;
    const QByteArray chemin = QFile::encodeName(fichier);
    // unlink: never a folder, and a link goes as a link.
    ::unlink(chemin.constData());
}

bool ViderDossier(const QString &dossier)
{
    const std::optional<fs::path> cible = dossierSupprimable(dossier);
    if (!cible)
        return false;
    // One Relance serves the whole recursion, so the 50 ms are counted across all subfolders.
    Relance relance;
    return viderArbre(*cible, relance);
}

bool SupprimerDossier(const QString &dossier)
{
    const std::optional<fs::path> cible = dossierSupprimable(dossier);
    if (!cible)
        return false;
    Relance relance;
    if (!viderArbre(*cible, relance))
        return false;
    std::error_code ec;
    // Not remove_all: an entry that appeared since the emptying makes this fail and is kept.
    return fs::remove(*cible, ec) && !ec;
}

qint64 TailleFichier(const QString &fichier)
{
    if (fichier.isEmpty())
        return 0;
    const QFileInfo info(fichier);
    // A folder gives 0 like a missing file, and so does an empty file: 0 does not prove absence.
    return info.isFile() ? info.size() : 0;
}

QDateTime DateFichier(const QString &fichier)
{
    if (fichier.isEmpty())
        return {};
    // Only regular files: opening a pipe for reading would wait for a writer.
    if (!QFileInfo(fichier).isFile())
        return {};
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QFileInfo(f).lastModified();
}

QString CheminLong(const QString &chemin)
{
    if (chemin.isEmpty())
        return {};
    QString resultat = QFileInfo(chemin).canonicalFilePath();
    if (resultat.isEmpty())
        return {};
    // canonicalFilePath drops a final "/", except for the root, where the second test avoids "//".
    if (chemin.endsWith(u'/') && !resultat.endsWith(u'/'))
        resultat += u'/';
    return resultat;
}

QString FichierTemporaire(const QString &extension)
{
    // A "/" would move the file to another folder, and a null character would cut the template
    // short for the C call.
    if (extension.contains(u'/') || extension.contains(QChar(u'\0')))
        return {};
    const QByteArray suffixe = QFile::encodeName(extension);
    QByteArray modele = QFile::encodeName(DossierTemporaire() + QStringLiteral("uisXXXXXX")) + suffixe;
    // mkostemps replaces the six X in modele itself and creates the file in the same step, so no
    // other process can take the name in between. The suffix length is in encoded bytes, not
    // characters: ".é" counts 3 in UTF-8.
    const int fd = ::mkostemps(modele.data(), int(suffixe.size()), O_CLOEXEC);
    if (fd < 0)
        return {};
    ::close(fd);
    return QFile::decodeName(modele);
}

bool CheminFichierValide(const QString &chemin)
{
    const QString c = rogner(chemin);
    if (!c.startsWith(u'/'))
        return false;
    // The cut falls after the last "/": "/a/b.mp3" gives "/a/" and "b.mp3", and "/a/" alone has no
    // name and is refused.
    const qsizetype barre = c.lastIndexOf(u'/');
    const QStringView dossier = QStringView(c).left(barre + 1);
    const QStringView nom = QStringView(c).mid(barre + 1);
    if (nom.isEmpty())
        return false;
    for (const QChar ch : dossier) {
        if (QStringView(u"\"*<>?|").contains(ch))
            return false;
    }
    for (const QChar ch : nom) {
        if (QStringView(u"\"/<>\\|").contains(ch))
            return false;
    }
    return true;
}

TypeImageFichier TypeImage(const QString &fichier)
{
    if (fichier.isEmpty() || !QFileInfo(fichier).isFile())
        return TypeImageFichier::Autre;
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly))
        return TypeImageFichier::Autre;
    // A shorter file gives fewer bytes: two are enough for Jpeg and Bmp, while Gif and Png need
    // all three.
    const QByteArray tete = f.read(3);
    if (tete.startsWith("\xFF\xD8"))
        return TypeImageFichier::Jpeg;
    if (tete.startsWith("BM"))
        return TypeImageFichier::Bmp;
    if (tete == "GIF")
        return TypeImageFichier::Gif;
    if (tete == "\x89PN")
        return TypeImageFichier::Png;
    return TypeImageFichier::Autre;
}

bool EcrireTexte(QIODevice &flux, const QByteArray &texte)
{
    if (texte.isEmpty())
        return true;
    // A partial write and the -1 of an error both differ from the size.
    return flux.write(texte) == texte.size();
}

bool EcrireFinLigne(QIODevice &flux)
{
    return EcrireTexte(flux, QByteArrayLiteral("\r\n"));
}

bool EcrireFichierEntier(const QString &chemin, const QByteArray &octets, QString *erreur)
{
    QSaveFile fichier(chemin);
    const auto echec = [&] {
        if (erreur)
            *erreur = fichier.errorString();
        return false;
    };
    if (!fichier.open(QIODevice::WriteOnly))
        return echec();
    if (fichier.write(octets) != octets.size()) {
        // The reason is taken before cancelWriting, which puts its own error in place of the one
        // from the write.
        echec();
        fichier.cancelWriting();
        return false;
    }
    // The target is replaced only here; on the earlier returns the temporary file is discarded
    // with the QSaveFile.
    return fichier.commit() || echec();
}

QString SupprimerCaracteresInterdits(const QString &texte, bool seulementBarre)
{
    QString resultat = texte;
    resultat.remove(u'\\');
    if (seulementBarre)
        return resultat;
    for (const char16_t c : {u'/', u':', u'*', u'?', u'"', u'>', u'<', u'|'})
        resultat.remove(QChar(c));
    return resultat;
}

QString RemplacerCaracteresInterdits(const QString &texte)
{
    QString resultat = texte;
    for (QChar &c : resultat)
        if (QStringView(u"\\/:*?\"><|").contains(c))
            c = u'_';
    return resultat;
}

QString NomFichierStation(const QString &fichierActuel, const QString &nomRadio, const QString &extension)
{
    const QString nom = nomRadio.trimmed();
    if (nom.isEmpty())
        return {};
    const qsizetype barre = fichierActuel.lastIndexOf(u'/');
    // Without a "/" barre is -1, so left(0) gives no folder. "/m/old.xml", "Radio A/B" and "XML"
    // give "/m/Radio A_B.xml".
    return fichierActuel.left(barre + 1) + RemplacerCaracteresInterdits(nom) + u'.' + extension.toLower();
}

QString NettoyerNomFichier(const QString &texte)
{
    QString resultat = SupprimerCaracteresInterdits(texte, false);
    resultat.removeIf([](QChar c) { return c.unicode() < 32; });
    // Trimmed last, since a removal can bring a blank to the end: "? Jazz" becomes " Jazz", then
    // "Jazz".
    return rogner(resultat);
}

QString NomFichierDepuisModele(const QString &modele, bool seulementBarre, const QString &extension,
                               const QDateTime &date)
{
    QString nom;
    qsizetype i = 0;
    while (i < modele.size()) {
        const qsizetype ouvre = modele.indexOf(u'\\', i);
        const qsizetype ferme = ouvre < 0 ? -1 : modele.indexOf(u'\\', ouvre + 1);
        // No complete pair is left: the rest is copied as it stands, a lone backslash included.
        if (ferme < 0) {
            nom += QStringView(modele).mid(i);
            break;
        }
        nom += QStringView(modele).mid(i, ouvre - i);
        nom += FormaterDateHeure(modele.mid(ouvre + 1, ferme - ouvre - 1), date);
        // Resumes after the closing backslash. In "Emission \yyyy-mm-dd\" ouvre is 9 and ferme 20,
        // so 10 characters are formatted and i becomes 21, the end.
        i = ferme + 1;
    }
    if (!extension.isEmpty()) {
        if (!extension.startsWith(u'.'))
            nom += u'.';
        nom += extension.toLower();
    }
    // Done after the expansion, so a ":" from a time format goes too, unless seulementBarre is
    // set.
    return SupprimerCaracteresInterdits(nom, seulementBarre).trimmed();
}

QString ModeleNomFichierDate()
{
    QString date = FormatDateCourt();
    // A "/" left in the date would be removed by the full cleaning, running the numbers together,
    // or act as a folder separator when only backslashes are removed.
    date.replace(u'/', u'-');
    return QLatin1String(kNomProduit) + QStringLiteral(" \\") + date + u'\\';
}

bool OuvrirFichierPrive(QFileDevice &fichier, QIODevice::OpenMode mode)
{
    constexpr auto prive = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // A QSaveFile writes a temporary file of its own, made private below
    // before its first byte.
    QFile *simple = qobject_cast<QFile *>(&fichier);
    // The permissions passed to open() count only when the file is created, hence the fchmod that
    // follows for an existing one.
    if (!(simple ? simple->open(mode, prive) : fichier.open(mode)))
        return false;
    if (::fchmod(fichier.handle(), S_IRUSR | S_IWUSR) != 0) {
        fichier.close();
        return false;
    }
    return true;
}

bool CreerFichierPrive(const QString &chemin)
{
    // No O_TRUNC, so existing content stays. The mode given here is reduced by the umask and
    // ignored for an existing file; fchmod then sets it exactly.
    const int fd = ::open(QFile::encodeName(chemin).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    const bool prive = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    ::close(fd);
    return prive;
}

bool RendreDossierPrive(const QString &dossier)
{
    // A failure here is remembered but does not stop the work on the files.
    bool complet = ::chmod(QFile::encodeName(dossier).constData(), S_IRWXU) == 0;
    const QDir d(dossier);
    for (const QString &nom : d.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray chemin = QFile::encodeName(d.filePath(nom));
        struct stat etat;
        // lstat looks at the link itself, so links are passed over. A file that vanished since the
        // listing is skipped without counting as a failure.
        if (::lstat(chemin.constData(), &etat) != 0 || !S_ISREG(etat.st_mode))
            continue;
        // Only files with group or other rights are changed. The 07777 mask drops the file-type
        // bits: 0100644 becomes 0600, and 0100750 becomes 0700.
        if ((etat.st_mode & (S_IRWXG | S_IRWXO)) != 0
            && ::chmod(chemin.constData(), etat.st_mode & ~(S_IRWXG | S_IRWXO) & 07777) != 0)
            complet = false;
    }
    return complet;
}

QString DossierArchivageUtilisable(const QString &dossier)
{
    QString chemin = dossier;
    // The tests run in order: mkpath creates the folder, or succeeds if it is there, before isDir
    // looks at it.
    if (chemin.isEmpty() || !QDir().mkpath(chemin) || !QFileInfo(chemin).isDir())
        chemin = DossierExecutable();
    // The size test keeps "/" itself from becoming empty.
    while (chemin.size() > 1 && chemin.endsWith(u'/'))
        chemin.chop(1);
    return chemin;
}

} // namespace ondi
