/*
 * Makes a program the desktop's default opener for a file extension, undoes that, and reports
 * whether it holds for the running program. The association rests on three files: a MIME package
 * defining a type for the extension, a desktop entry that starts the program, and a line in
 * mimeapps.list joining the two. Their names and keys derive from the extension as extensionPropre
 * cleans it, so a later call finds them again without any stored state. MimeApps is read anew for
 * each operation, searched with chercher, changed in memory and written back whole.
 */
#include "foundation/platform/association.h"

#include "foundation/files.h"
#include "foundation/platform/desktop_entry.h"
#include "foundation/platform/folders.h"
#include "foundation/platform/program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamWriter>
#include <optional>

namespace ondi {
namespace {

const QString kSectionDefauts = QStringLiteral("[Default Applications]");

// The extension without its dot, lower-cased, or empty when it would not be
// safe in a file name, a MIME type name and a glob.
QString extensionPropre(const QString &extension)
{
    // One leading dot is dropped: ".MP3" gives "mp3". A dot left after that, as in "tar.gz", is
    // refused by the loop below.
    QString e = extension.startsWith(u'.') ? extension.mid(1) : extension;
    e = e.toLower();
    if (e.isEmpty() || e.size() > 32)
        return {};
    for (const QChar c : e) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'+' || c == u'-'))
            return {};
    }
    return e;
}

void mettreAJourBaseMime()
{
    // Without the tool the package file simply stays on disk; callers get no result from this step
    // and carry on.
    const QString outil = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (outil.isEmpty())
        return;
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    // The tool takes the "mime" folder, the parent of the "packages" folder that FichierPaquetMime
    // points into.
    p.start(outil, {DossierSpecial(Dossier::DonneesApplication) + QStringLiteral("mime")});
    // This blocks the caller for up to 5 seconds to start and 60 to finish. After a kill, the
    // short wait lets the process end before p is destroyed.
    if (p.waitForStarted(5000) && !p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(1000);
    }
}

bool ecrireFichier(const QString &fichier, const QByteArray &octets)
{
    return QDir().mkpath(QFileInfo(fichier).path()) && EcrireFichierEntier(fichier, octets);
}

bool ecrirePaquetMime(const QString &ext, const QString &description)
{
    // The writer escapes the description, so "&" or "<" in it cannot break the XML.
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("mime-info"));
    w.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    w.writeStartElement(QStringLiteral("mime-type"));
    w.writeAttribute(QStringLiteral("type"), TypeMimeExtension(ext));
    w.writeTextElement(QStringLiteral("comment"), description);
    // The attribute written next still belongs to this empty element, which needs no end call; the
    // two end calls close mime-type and mime-info.
    w.writeEmptyElement(QStringLiteral("glob"));
    w.writeAttribute(QStringLiteral("pattern"), QStringLiteral("*.") + ext);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return ecrireFichier(FichierPaquetMime(ext), xml);
}

// mimeapps.list, line by line, so that everything we do not touch is kept
// exactly as it was.
struct MimeApps
{
    QStringList lignes;
    // Whether the last line ended with a newline, so that ecrire gives the file back the same
    // ending.
    bool finLigne = true;

    // A missing file gives an empty object that can be filled and written. Nothing is returned
    // when the file exists but cannot be opened, so callers stop there instead of replacing the
    // user's other choices with a nearly empty list.
    static std::optional<MimeApps> lire()
    {
        MimeApps m;
        QFile f(FichierMimeApps());
        if (!f.exists())
            return m;
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QString texte = QString::fromUtf8(f.readAll());
        if (texte.isEmpty())
            return m;
        m.lignes = texte.split(u'\n');
        // A final newline leaves one empty piece after it.
        if (m.lignes.last().isEmpty())
            m.lignes.removeLast();
        else
            m.finLigne = false;
        return m;
    }

    bool ecrire() const
    {
        QString texte = lignes.join(u'\n');
        if (!lignes.isEmpty() && finLigne)
            texte += u'\n';
        return ecrireFichier(FichierMimeApps(), texte.toUtf8());
    }

    // The index of the type's line in [Default Applications], or -1; the
    // section's first line index (or -1) in *section, its end in *fin.
    qsizetype chercher(const QString &type, qsizetype *section, qsizetype *fin) const
    {
        *section = -1;
        *fin = lignes.size();
        qsizetype trouvee = -1;
        for (qsizetype i = 0; i < lignes.size(); ++i) {
            const QString l = lignes.at(i).trimmed();
            if (l.startsWith(u'[')) {
                // The next header of any name closes the section, so a second section of the same
                // name is not searched.
                if (*section >= 0) {
                    *fin = i;
                    break;
                }
                if (l == kSectionDefauts)
                    *section = i;
                continue;
            }
            // The first matching line wins, but the scan goes on after it because *fin still has
            // to be found.
            if (*section < 0 || trouvee >= 0)
                continue;
            const qsizetype egal = l.indexOf(u'=');
            // The whole key is compared, so a longer type name starting the same way does not
            // match, nor does a line commented out with "#".
            if (egal > 0 && l.left(egal).trimmed() == type)
                trouvee = i;
        }
        return trouvee;
    }

    // The handlers on a line, in order and without blanks: "t=a.desktop; b.desktop;" gives
    // "a.desktop" and "b.desktop".
    static QStringList entrees(const QString &ligne)
    {
        const QString valeur = ligne.mid(ligne.indexOf(u'=') + 1).trimmed();
        QStringList r;
        for (const QString &e : valeur.split(u';', Qt::SkipEmptyParts)) {
            if (!e.trimmed().isEmpty())
                r << e.trimmed();
        }
        return r;
    }
};

// Where a desktop entry id is looked for: the user's applications folder
// first, then the system data folders.
QString trouverEntree(const QString &id)
{
    // An id is a plain file name; this keeps the joined path directly inside the folders listed
    // below.
    if (id.contains(u'/') || id.startsWith(u'.'))
        return {};
    QStringList dossiers{DossierSpecial(Dossier::Programmes)};
    QString systeme = qEnvironmentVariable("XDG_DATA_DIRS");
    // The default the XDG base directory specification sets for an unset or empty variable.
    if (systeme.isEmpty())
        systeme = QStringLiteral("/usr/local/share/:/usr/share/");
    for (const QString &d : systeme.split(u':', Qt::SkipEmptyParts)) {
        // Relative entries are skipped, as that specification asks. The slash is added because the
        // id is appended directly to the folder.
        if (QDir::isAbsolutePath(d))
            dossiers << QDir(d).filePath(QStringLiteral("applications")) + u'/';
    }
    for (const QString &d : dossiers) {
        const QString chemin = d + id;
        if (QFileInfo(chemin).isFile())
            return chemin;
    }
    return {};
}

// Resolves symbolic links so that two paths to one program compare equal. A bare name is looked up
// in PATH first; a program that does not exist gives an empty string.
QString cheminCanonique(const QString &programme)
{
    QString chemin = programme;
    if (!QDir::isAbsolutePath(chemin))
        chemin = QStandardPaths::findExecutable(chemin);
    return chemin.isEmpty() ? QString() : QFileInfo(chemin).canonicalFilePath();
}

} // namespace

// Cleaning an already clean extension changes nothing, so callers may pass either form: ".MP3" and
// "mp3" both give the type ending in "-mp3".
QString TypeMimeExtension(const QString &extension)
{
    const QString e = extensionPropre(extension);
    return e.isEmpty() ? QString() : QStringLiteral("application/x-ondivelkaster-") + e;
}

// This is the entry's id as mimeapps.list names it, without a folder; FichierEntreeAssociation
// adds the folder.
QString EntreeAssociation(const QString &extension)
{
    const QString e = extensionPropre(extension);
    return e.isEmpty() ? QString() : QStringLiteral("ondivelkaster-") + e + QStringLiteral(".desktop");
}

QString FichierPaquetMime(const QString &extension)
{
    const QString e = extensionPropre(extension);
    return e.isEmpty() ? QString()
                       : DossierSpecial(Dossier::DonneesApplication) + QStringLiteral("mime/packages/ondivelkaster-")
            + e + QStringLiteral(".xml");
}

QString FichierEntreeAssociation(const QString &extension)
{
    const QString id = EntreeAssociation(extension);
    return id.isEmpty() ? QString() : DossierSpecial(Dossier::Programmes) + id;
}

QString FichierMimeApps()
{
    return DossierSpecial(Dossier::Configuration) + QStringLiteral("mimeapps.list");
}

// The line in mimeapps.list comes last, once the type and the entry it names are written. A failed
// step returns at once and leaves the earlier files in place; calling again writes them anew.
bool AssocierExtension(const QString &extension, const QString &programme, const QString &description, int)
{
    const QString ext = extensionPropre(extension);
    if (ext.isEmpty() || programme.isEmpty())
        return false;
    const QString texte = description.isEmpty() ? QStringLiteral("Fichier ") + ext : description;
    const QString type = TypeMimeExtension(ext);

    if (!ecrirePaquetMime(ext, texte))
        return false;
    mettreAJourBaseMime();

    if (!QDir().mkpath(DossierSpecial(Dossier::Programmes)))
        return false;
    // "%f" stands for the file to open and is added after ComposerExec, as a field code rather
    // than an argument of the command. TryExec lets the desktop ignore the entry once the program
    // is gone.
    const QList<QPair<QString, QString>> cles{
        {QStringLiteral("Type"), QStringLiteral("Application")},
        {QStringLiteral("Name"), texte},
        {QStringLiteral("Exec"), ComposerExec({programme}) + QStringLiteral(" %f")},
        {QStringLiteral("TryExec"), programme},
        {QStringLiteral("MimeType"), type + u';'},
        // A handler, not a menu item of its own.
        {QStringLiteral("NoDisplay"), QStringLiteral("true")},
    };
    if (!EcrireEntreeBureau(FichierEntreeAssociation(ext), cles))
        return false;

    auto apps = MimeApps::lire();
    if (!apps)
        return false;
    const QString ligne = type + u'=' + EntreeAssociation(ext);
    qsizetype section = -1;
    qsizetype fin = 0;
    const qsizetype i = apps->chercher(type, &section, &fin);
    if (i >= 0) {
        // The whole line is replaced, so other handlers listed for this type are dropped.
        apps->lignes[i] = ligne;
    } else if (section >= 0) {
        // After the section's last non-blank line.
        qsizetype position = fin;
        // With the header at 0, a key at 1, a blank at 2 and the next header at 3, fin is 3 and
        // the line goes in at 2, keeping the blank before the next section. An empty section stops
        // just under its header.
        while (position > section + 1 && apps->lignes.at(position - 1).trimmed().isEmpty())
            --position;
        apps->lignes.insert(position, ligne);
    } else {
        apps->lignes << kSectionDefauts << ligne;
    }
    return apps->ecrire();
}

// Gives 1 when the first handler listed starts this very program, 0 when it starts another or one
// that cannot be found, and -1 when the chain from type to line to entry to command breaks
// anywhere.
int EtatAssociationExtension(const QString &extension)
{
    const QString type = TypeMimeExtension(extension);
    if (type.isEmpty())
        return -1;
    const auto apps = MimeApps::lire();
    if (!apps)
        return -1;
    qsizetype section = -1;
    qsizetype fin = 0;
    const qsizetype i = apps->chercher(type, &section, &fin);
    if (i < 0)
        return -1;
    const QStringList ids = MimeApps::entrees(apps->lignes.at(i));
    if (ids.isEmpty())
        return -1;
    const QString entree = trouverEntree(ids.first());
    if (entree.isEmpty())
        return -1;
    const auto cles = LireEntreeBureau(entree);
    if (!cles)
        return -1;
    const auto commande = DecouperExec(cles->value(QStringLiteral("Exec")));
    if (!commande)
        return -1;
    const QString propre = CheminExecutable();
    const QString programme = cheminCanonique(commande->first());
    // The empty test keeps a program that no longer exists from matching an empty own path.
    return !programme.isEmpty() && programme == propre ? 1 : 0;
}

bool ExtensionAssociee(const QString &extension)
{
    // Folds "another program" and "no answer" into false.
    return EtatAssociationExtension(extension) == 1;
}

// A file that cannot be removed does not stop the rest; ok carries the failure to the end. Files
// already absent are no error, so a repeated call can succeed.
bool DissocierExtension(const QString &extension)
{
    const QString ext = extensionPropre(extension);
    if (ext.isEmpty())
        return false;
    bool ok = true;
    for (const QString &f : {FichierPaquetMime(ext), FichierEntreeAssociation(ext)}) {
        const QFileInfo info(f);
        // exists() follows links and is false for a dangling one, hence the separate link test.
        if ((info.exists() || info.isSymLink()) && !QFile::remove(f))
            ok = false;
    }
    // Run after the removal, so that the rebuilt database no longer holds the type.
    mettreAJourBaseMime();

    auto apps = MimeApps::lire();
    if (!apps)
        return false;
    const QString type = TypeMimeExtension(ext);
    const QString notre = EntreeAssociation(ext);
    qsizetype section = -1;
    qsizetype fin = 0;
    const qsizetype i = apps->chercher(type, &section, &fin);
    if (i >= 0) {
        QStringList ids = MimeApps::entrees(apps->lignes.at(i));
        // Other programs' entries stay: with ours first and "b.desktop" second, the line becomes
        // type, "=" and "b.desktop;". If ours is not listed, the file is not rewritten.
        if (ids.removeAll(notre) > 0) {
            // With no handler left the line goes altogether, rather than staying with an empty
            // value.
            if (ids.isEmpty())
                apps->lignes.removeAt(i);
            else
                apps->lignes[i] = type + u'=' + ids.join(u';') + u';';
            // ecrire comes first in the test, so the list is written even when a removal above
            // failed.
            ok = apps->ecrire() && ok;
        }
    }
    return ok;
}

} // namespace ondi
