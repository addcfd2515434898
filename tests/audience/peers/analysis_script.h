// The station's companion scripts ("phpanalyse.php", the alert scripts)
// served by the test kit's PHP server: each object drops its own copy (a
// name no other test uses) in the server's folder, with the settings lines
// the test asks for, and takes it away again.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <ostream>

// Texts in failure messages as text, NULs shown as "|".
inline void PrintTo(const QString &texte, std::ostream *flux)
{
    *flux << '"' << QString(texte).replace(QChar(0), u'|').toStdString() << '"';
}

namespace ondi::test {

class ScriptCompagnon
{
public:
    // False (with the reason) when the test kit's PHP server is not there.
    static bool Disponible(QString &raison);

    // fichier: the script's name under resources/scripts/. reglages:
    // settings of the script to set, by variable name without "$", e.g.
    // {"ondi_motdepasse", "s3cret"}.
    ScriptCompagnon(const QString &fichier, const QList<QPair<QString, QString>> &reglages = {});
    ~ScriptCompagnon();
    ScriptCompagnon(const ScriptCompagnon &) = delete;
    ScriptCompagnon &operator=(const ScriptCompagnon &) = delete;

    // Empty when the copy is in place, else what went wrong.
    const QString &erreur() const { return m_erreur; }
    QString url() const;

    struct Reponse
    {
        int statut = 0; // HTTP status, 0 when nothing came back
        QString corps;  // the body as text (bytes above 127 as "?")
    };
    // Posts these form fields as they are (multipart, like the program).
    Reponse Poster(const QList<QPair<QString, QString>> &champs) const;

private:
    QString m_nom;
    QString m_chemin;
    QString m_erreur;
};

class ScriptAnalyse final : public ScriptCompagnon
{
public:
    explicit ScriptAnalyse(const QList<QPair<QString, QString>> &reglages = {})
        : ScriptCompagnon(QStringLiteral("phpanalyse.php"), reglages)
    {
    }
};

// The items of a result text, in order, when it ends with the closing NUL
// pair; nothing otherwise.
QList<QString> ItemsResultat(const QString &resultat, bool *complet = nullptr);

} // namespace ondi::test
