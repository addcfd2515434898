/*
 * Prepares what the script viewer shows and saves, in functions that keep no state between calls.
 * On the way in, a script's bytes are found among the embedded resources, decoded, and run through
 * text replacements. On the way out, the text is brought to one line ending, encoded and written
 * through a temporary file. The remaining functions are plain string work for the save dialog: its
 * filter in two notations and the file name it proposes.
 */
#include "shell/script_viewer.h"

#include "foundation/encodings.h"
#include "foundation/strings.h"
#include "foundation/texts.h"
#include "foundation/utf8.h"
#include "shell/embedded_resources.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace ondi {
namespace {

// The slash is kept, so a name can be appended directly: "/a/b.php" gives "/a/". Without a slash,
// lastIndexOf gives -1 and the result is empty.
QString dossierDe(const QString &chemin)
{
    return chemin.left(chemin.lastIndexOf(u'/') + 1);
}

} // namespace

QString FiltreEnregistrementScript(const QString &extension)
{
    QString filtre = Texte(148) + QStringLiteral("|*.php");
    if (!extension.isEmpty())
        filtre.replace(QStringLiteral("php"), extension, Qt::CaseInsensitive);
    return filtre + u'|' + Texte(121) + QStringLiteral("|*.*");
}

QString FiltreVersQt(const QString &filtre)
{
    const QStringList morceaux = filtre.split(u'|');
    QStringList filtres;
    // Labels and patterns go by twos; a last label without patterns is dropped.
    for (qsizetype i = 0; i + 1 < morceaux.size(); i += 2) {
        QStringList motifs;
        for (const QString &motif : morceaux.at(i + 1).split(u';', Qt::SkipEmptyParts)) {
            if (motif.trimmed() == QLatin1String("*.*")) {
                motifs.append(QStringLiteral("*"));
                continue;
            }
            // "*.PLS" yields "*.PLS *.pls": the upper-case variant equals the first and is not
            // added twice.
            for (const QString &variante : {motif.trimmed(), motif.trimmed().toLower(), motif.trimmed().toUpper()}) {
                if (!motifs.contains(variante))
                    motifs.append(variante);
            }
        }
        filtres.append(morceaux.at(i) + QStringLiteral(" (") + motifs.join(u' ') + u')');
    }
    return filtres.join(QStringLiteral(";;"));
}

QString DocumentURL(const QString &url)
{
    // A missing mark gives -1, for which left() returns the whole string. The query goes before
    // the last "/" is sought, so "b.php?d=/x" gives "b.php" and not "x".
    QString chemin = url.left(url.indexOf(u'#'));
    chemin = chemin.left(chemin.indexOf(u'?'));
    const qsizetype schema = chemin.indexOf(QLatin1String("://"));
    if (schema >= 0) {
        const qsizetype debutChemin = chemin.indexOf(u'/', schema + 3);
        chemin = debutChemin < 0 ? QString() : chemin.mid(debutChemin);
    }
    return chemin.mid(chemin.lastIndexOf(u'/') + 1);
}

QString NomFichierPropose(const QString &precedent, const QString &nomPropose, const QString &url)
{
    if (!url.isEmpty()) {
        const QString document = DocumentURL(url);
        return document.isEmpty() ? precedent : dossierDe(precedent) + document;
    }
    if (!nomPropose.isEmpty())
        return dossierDe(precedent) + nomPropose;
    return precedent;
}

std::optional<QByteArray> LireRessourceScript(const QString &nom)
{
    InitialiserRessources();
    const QDir dossier(QStringLiteral(":/scripts"));
    for (const QString &entree : dossier.entryList(QDir::Files)) {
        // Resource paths are case-sensitive, so the listing is compared instead of opening nom
        // directly. The first match decides, even if it cannot be opened.
        if (entree.compare(nom, Qt::CaseInsensitive) != 0)
            continue;
        QFile fichier(dossier.filePath(entree));
        if (!fichier.open(QIODevice::ReadOnly))
            return std::nullopt;
        return fichier.readAll();
    }
    return std::nullopt;
}

QString TexteScript(const QByteArray &octets, const QString &recherche, const QString &remplacement,
                    const TRemplacementsScript &autres)
{
    const QString texte = EstUTF8(octets) ? QString::fromUtf8(octets) : DepuisAnsi(octets);
    QString resultat = RemplacerTout(recherche, remplacement, texte);
    // Each pass works on the previous result, so text put in by one replacement can be changed by
    // a later one.
    for (const auto &[autreRecherche, autreRemplacement] : autres)
        resultat = RemplacerTout(autreRecherche, autreRemplacement, resultat);
    return resultat;
}

QString LignesUnix(const QString &texte)
{
    QString resultat = texte;
    // Pairs go first: the single CR pass would otherwise turn one CR LF into two line ends.
    resultat.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    resultat.replace(u'\r', u'\n');
    return resultat;
}

QByteArray OctetsScriptEnregistre(const QString &texte)
{
    // Reduced to LF first, or an existing CR LF would become CR CR LF.
    QString resultat = LignesUnix(texte);
    resultat.replace(u'\n', QLatin1String("\r\n"));
    return resultat.toUtf8();
}

bool EcrireScript(const QString &chemin, const QString &texte, QString &erreur)
{
    QSaveFile fichier(chemin);
    // A file the user may write in a folder they may not still gets replaced.
    fichier.setDirectWriteFallback(true);
    const QByteArray octets = OctetsScriptEnregistre(texte);
    // A short write counts as a failure, and commit() is reached only after a full one.
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(octets) != octets.size() || !fichier.commit()) {
        erreur = fichier.errorString();
        return false;
    }
    return true;
}

} // namespace ondi
