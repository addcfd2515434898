/*
 * Creates and reads shortcuts as desktop entry files. Creation and reading both pass the shortcut
 * name through the same mapping, so a caller can keep using a ".lnk" or ".URL" name for either. On
 * creation, the requested extension chooses between a link and an application entry; on reading,
 * the Type stored in the entry decides. Arguments travel as one text, split into tokens for Exec
 * and joined again when read.
 */
#include "foundation/platform/shortcuts.h"

#include "foundation/platform/desktop_entry.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace ondi {
namespace {

const QString kSuffixe = QStringLiteral(".desktop");

// The extension of the file name (without its folder), dot included.
QString extension(const QString &chemin)
{
    const qsizetype barre = chemin.lastIndexOf(u'/');
    const qsizetype point = chemin.lastIndexOf(u'.');
    // The dot must follow at least one character of the file name: "/a/.url" and "/a.d/prog" both
    // have no extension, while "prog.url" gives ".url".
    return point > barre + 1 ? chemin.mid(point) : QString();
}

bool estLienWeb(const QString &fichierLien)
{
    return extension(fichierLien).compare(QLatin1String(".URL"), Qt::CaseInsensitive) == 0;
}

// The tokens of a command-line text: blanks (characters up to 32) separate,
// a double-quoted stretch may hold blanks and loses its quotes.
QStringList decouperArguments(const QString &texte)
{
    QStringList jetons;
    QString jeton;
    // Tells an empty token from no token: a pair of quotes sets it without adding a character, so
    // "" yields an empty argument, while repeated blanks yield nothing.
    bool commence = false;
    bool entreGuillemets = false;
    for (const QChar c : texte) {
        if (c == u'"') {
            entreGuillemets = !entreGuillemets;
            commence = true;
        } else if (c.unicode() <= 32 && !entreGuillemets) {
            if (commence)
                jetons << jeton;
            jeton.clear();
            commence = false;
        } else {
            jeton += c;
            commence = true;
        }
    }
    // The last token has no blank after it; an unclosed quote simply runs to the end of the text.
    if (commence)
        jetons << jeton;
    return jetons;
}

QString joindreArguments(const QStringList &arguments)
{
    QStringList parties;
    for (const QString &a : arguments) {
        // An empty argument counts as needing quotes, otherwise it would vanish when the text is
        // split again.
        bool blanc = a.isEmpty();
        for (const QChar c : a)
            blanc = blanc || c.unicode() <= 32;
        parties << (blanc ? u'"' + a + u'"' : a);
    }
    return parties.join(u' ');
}

} // namespace

QString CheminFichierRaccourci(const QString &fichierLien)
{
    const QString ext = extension(fichierLien);
    if (ext.compare(QLatin1String(".lnk"), Qt::CaseInsensitive) == 0
        || ext.compare(QLatin1String(".url"), Qt::CaseInsensitive) == 0)
        return fichierLien.left(fichierLien.size() - ext.size()) + kSuffixe;
    if (ext.compare(kSuffixe, Qt::CaseInsensitive) == 0)
        return fichierLien;
    // An unknown extension is kept as part of the name: "Tool 2.5" becomes "Tool 2.5.desktop".
    return fichierLien + kSuffixe;
}

bool CreerRaccourci(const QString &cible, const QString &fichierLien, const QString &description,
                    const QString &arguments)
{
    if (cible.isEmpty() || fichierLien.isEmpty())
        return false;
    const QString fichier = CheminFichierRaccourci(fichierLien);
    const QFileInfo info(fichier);
    if (!QDir().mkpath(info.path()))
        return false;
    QString nom = info.completeBaseName();
    // Happens when the file is named just ".desktop", for example from a link name ending in "/".
    if (nom.isEmpty())
        nom = QFileInfo(cible).fileName();

    QList<QPair<QString, QString>> cles;
    cles << qMakePair(QStringLiteral("Version"), QStringLiteral("1.0"));
    // Tests the name as given, because the mapped file name always ends in ".desktop" and no
    // longer tells a web link apart.
    if (estLienWeb(fichierLien)) {
        cles << qMakePair(QStringLiteral("Type"), QStringLiteral("Link")) << qMakePair(QStringLiteral("Name"), nom);
        if (!description.isEmpty())
            cles << qMakePair(QStringLiteral("Comment"), description);
        cles << qMakePair(QStringLiteral("URL"), cible);
    } else {
        cles << qMakePair(QStringLiteral("Type"), QStringLiteral("Application"))
             << qMakePair(QStringLiteral("Name"), nom);
        if (!description.isEmpty())
            cles << qMakePair(QStringLiteral("Comment"), description);
        // The target is one token even if its path holds blanks; only the arguments text is split.
        // TryExec lets the desktop hide the entry when the program is absent.
        cles << qMakePair(QStringLiteral("Exec"), ComposerExec(QStringList{cible} + decouperArguments(arguments)))
             << qMakePair(QStringLiteral("TryExec"), cible);
    }
    return EcrireEntreeBureau(fichier, cles);
}

std::optional<TRaccourci> LireRaccourciComplet(const QString &fichierLien)
{
    const auto cles = LireEntreeBureau(CheminFichierRaccourci(fichierLien));
    if (!cles)
        return std::nullopt;
    TRaccourci r;
    const QString type = cles->value(QStringLiteral("Type"));
    if (type == QLatin1String("Link")) {
        r.cible = cles->value(QStringLiteral("URL"));
    } else if (type == QLatin1String("Application")) {
        const auto commande = DecouperExec(cles->value(QStringLiteral("Exec")));
        // An Exec line that cannot be split leaves target and arguments empty, but the other
        // fields are still returned.
        if (commande) {
            r.cible = commande->first();
            r.arguments = joindreArguments(commande->mid(1));
        }
    } else {
        return std::nullopt;
    }
    // CreerRaccourci writes neither Path nor Icon, so these two are filled only from entries that
    // got them another way.
    r.dossier = cles->value(QStringLiteral("Path"));
    r.description = cles->value(QStringLiteral("Comment"));
    r.icone = cles->value(QStringLiteral("Icon"));
    r.indexIcone = QStringLiteral("0");
    r.toucheRaccourci = QStringLiteral("0 0");
    r.affichage = QStringLiteral("1");
    return r;
}

QString LireRaccourci(const QString &fichierLien, int champ)
{
    // The entry is read from disk again on each call; LireRaccourciComplet gives several fields
    // from one reading.
    const auto r = LireRaccourciComplet(fichierLien);
    if (!r)
        return {};
    switch (champ) {
    case 1:
        return r->cible;
    case 2:
        return r->arguments;
    case 3:
        return r->dossier;
    case 4:
        return r->description;
    case 5:
        return r->icone;
    case 6:
        return r->indexIcone;
    case 7:
        return r->toucheRaccourci;
    case 8:
        return r->affichage;
    default:
        return {};
    }
}

} // namespace ondi
