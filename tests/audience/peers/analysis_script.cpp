/*
 * Sets up a private copy of a PHP script in the test server's folder, with chosen settings lines
 * rewritten, and posts forms to it over HTTP. The constructor reports a failure through m_erreur,
 * so callers check erreur() before they use url() or Poster(). Disponible() comes before both, as
 * the folder and the address are taken from the two variables it tests. The destructor deletes the
 * copy, so the object must live as long as requests are made to it. ItemsResultat() stands apart
 * and splits the NUL-separated text of a result.
 */
#include "analysis_script.h"

#include "foundation/http.h"
#include "support/environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>

namespace ondi::test {

namespace {

std::atomic<int> g_copies{0};

QString LitteralPhp(const QString &valeur)
{
    QString texte = valeur;
    // Backslashes go first. The other way round, the backslash put before a quote would itself be
    // doubled, and the quote would then end the PHP string early.
    texte.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + texte + u'\'';
}

} // namespace

bool ScriptCompagnon::Disponible(QString &raison)
{
    if (VariableKit("TEST_PHP_URL").isEmpty() || VariableKit("TEST_PHP_ROOT").isEmpty()) {
        raison = QStringLiteral("TEST_PHP_URL / TEST_PHP_ROOT unset: run through scripts/test "
                                "(the php service of the test kit)");
        return false;
    }
    return true;
}

ScriptCompagnon::ScriptCompagnon(const QString &fichier, const QList<QPair<QString, QString>> &reglages)
{
    m_nom = QStringLiteral("%1_%2_%3.php")
                .arg(QFileInfo(fichier).completeBaseName())
                .arg(QCoreApplication::applicationPid())
                .arg(g_copies++);
    m_chemin = QDir(VariableKit("TEST_PHP_ROOT")).filePath(m_nom);

    QFile source(DossierSources() + QStringLiteral("/resources/scripts/") + fichier);
    if (!source.open(QIODevice::ReadOnly)) {
        m_erreur = QStringLiteral("cannot read ") + source.fileName();
        return;
    }
    QString texte = QString::fromUtf8(source.readAll());
    for (const auto &[variable, valeur] : reglages) {
        // The settings lines stand alone at the start of a line: "$name = ...;".
        const QRegularExpression ligne(QStringLiteral("^\\$%1 = [^\\n]*;$").arg(variable),
                                       QRegularExpression::MultilineOption);
        const QRegularExpressionMatch trouve = ligne.match(texte);
        // The second search starts after the first match: a setting found twice is refused like a
        // missing one.
        if (!trouve.hasMatch() || ligne.match(texte, trouve.capturedEnd()).hasMatch()) {
            m_erreur = QStringLiteral("the script has no single settings line for $") + variable;
            return;
        }
        // Replaced by position, because a replacement through the expression would read "\1" in a
        // value as a group reference.
        texte.replace(trouve.capturedStart(), trouve.capturedLength(),
                      QStringLiteral("$%1 = %2;").arg(variable, LitteralPhp(valeur)));
    }
    QFile copie(m_chemin);
    // The flush brings out write errors that buffering would hold back until the file is closed.
    if (!copie.open(QIODevice::WriteOnly) || copie.write(texte.toUtf8()) < 0 || !copie.flush())
        m_erreur = QStringLiteral("cannot write ") + m_chemin;
}

ScriptCompagnon::~ScriptCompagnon()
{
    QFile::remove(m_chemin);
}

QString ScriptCompagnon::url() const
{
    return VariableKit("TEST_PHP_URL") + u'/' + m_nom;
}

ScriptCompagnon::Reponse ScriptCompagnon::Poster(const QList<QPair<QString, QString>> &champs) const
{
    TIDHttp http;
    http.ReadTimeout = 30000;
    TIdMultiPartFormDataStreamEx formulaire;
    for (const auto &[nom, valeur] : champs)
        formulaire.AddFormField(nom, valeur);
    Reponse reponse;
    try {
        reponse.corps = TexteReponse(http.Post(url(), formulaire));
        reponse.statut = http.CodeReponse();
    } catch (const ErreurHttp &e) {
        // A refusal such as 403 arrives as an exception; its status is kept, and corps then holds
        // the exception's message.
        reponse.statut = e.statutHttp();
        reponse.corps = QString::fromUtf8(e.what());
    }
    return reponse;
}

QList<QString> ItemsResultat(const QString &resultat, bool *complet)
{
    const bool fin = resultat.endsWith(QString(2, QChar(0)));
    if (complet)
        *complet = fin;
    if (!fin)
        return {};
    // For "a", NUL, "b", NUL, NUL: one NUL is cut off, the split gives "a", "b" and an empty text,
    // and the last is dropped.
    QList<QString> items = resultat.chopped(1).split(QChar(0));
    items.removeLast(); // after the last item's own NUL
    return items;
}

} // namespace ondi::test
