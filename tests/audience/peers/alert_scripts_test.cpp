// The three companion alert scripts under the test kit's PHP server, whose
// sendmail stores each mail in a file: one HTML mail per complete post, with
// the encoded subject and the posted values escaped in its body only;
// nothing for a post that lacks a field or the password.
#include "analysis_script.h"

#include "support/environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <atomic>

using namespace ondi;
using namespace ondi::test;

namespace {

using Champs = QList<QPair<QString, QString>>;

// "Mail envoyé !" as the helper reads replies: each byte above 127 as "?".
const QString kMailEnvoye = QStringLiteral("Mail envoy?? !");

std::atomic<int> g_destinataires{0};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: it has to
// be expanded directly in the test body to end the test. The do/while makes it a single statement.
#define EXIGER_KIT_MAIL()                                                                                              \
    do {                                                                                                               \
        QString raison;                                                                                                \
        if (!ScriptCompagnon::Disponible(raison))                                                                      \
            GTEST_SKIP() << raison.toStdString();                                                                      \
        if (VariableKit("TEST_PHP_MAIL").isEmpty())                                                                    \
            GTEST_SKIP() << "TEST_PHP_MAIL unset: run through scripts/test (the php service of the test kit)";         \
    } while (false)

// One stored mail, cut in two at its first blank line.
struct Mail
{
    QString entetes; // the header lines, ended by LF
    QString corps;
};

// A copy of the script whose only recipient is an address of its own, so
// that its mails are told apart from those of the other tests.
class ScriptAlerte
{
public:
    // m_destinataire has to stay declared before m_script: members are initialised in that order,
    // and the script's settings are built from the address. The recipient list starts with a space
    // and an entry that is no address, so each mail sent also shows how the script sorts its list.
    explicit ScriptAlerte(const QString &fichier, const QString &motDePasse = {})
        : m_destinataire(
            QStringLiteral("alerte-%1-%2@example.com").arg(QCoreApplication::applicationPid()).arg(g_destinataires++))
        , m_script(fichier,
                   {{QStringLiteral("ondi_expediteur"), QStringLiteral("radio@example.com")},
                    {QStringLiteral("ondi_destinataires"), QStringLiteral(" nobody; ") + m_destinataire},
                    {QStringLiteral("ondi_motdepasse"), motDePasse}})
    {
    }

    const ScriptCompagnon &script() const { return m_script; }

    // The mails sent to this copy's recipient so far.
    QList<Mail> mails() const
    {
        // The folder is read afresh at each call and holds the mails of other tests too. The
        // result follows the file names, not the order of sending.
        QList<Mail> trouves;
        const QDir dossier(VariableKit("TEST_PHP_MAIL"));
        for (const QString &nom : dossier.entryList(QDir::Files)) {
            // Without its CRs a mail reads the same whether its lines ended in CRLF or LF, and the
            // blank line is found as two LFs.
            const QString texte = QString::fromUtf8(LireFichier(dossier.filePath(nom))).remove(u'\r');
            const qsizetype fin = texte.indexOf(QStringLiteral("\n\n"));
            // Without a blank line the headers have no known end, so the file is not counted as a
            // mail.
            if (fin < 0)
                continue;
            // The headers keep the LF of their last line, so a check that ends in "\n" also
            // matches there. For "To: a\n\nHi", fin is 5: the headers are "To: a\n" and the body
            // is "Hi".
            Mail mail{texte.left(fin + 1), texte.mid(fin + 2)};
            // The address must fill the whole To line. A mail that names another recipient before
            // or after it is not found, and the count in the test then fails.
            if (mail.entetes.contains(QStringLiteral("To: ") + m_destinataire + u'\n'))
                trouves.append(mail);
        }
        return trouves;
    }

private:
    QString m_destinataire;
    ScriptCompagnon m_script;
};

// One script with a valid post and what must come of it. The tests loop over these, so a new alert
// script is covered by one more entry in cas().
struct CasScript
{
    const char *fichier;
    const char *sujet;
    Champs champs;        // a complete post
    QStringList attendus; // in the body
    // The names left out one at a time by the missing field test; each must also be in champs, or
    // sans() would remove nothing and the post would still be complete.
    QStringList obligatoires;
};

// The values hold markup, quotes, ampersands and a line break on purpose, and the expected texts
// are their escaped forms. The name with a line break is expected as two separate pieces, which
// leaves open what the body puts between them. The third address is not a usable one and must show
// as plain text without a link.
QList<CasScript> cas()
{
    // The date 1765800000 is 15 December 2025 at 12:00 UTC. Only the day is expected, since the
    // hour depends on the server's time zone; at noon UTC the day is the same in nearly all of
    // them.
    return {
        {"php_alerte_serveurs.php",
         "Ondivelkaster - Serveurs défectueux",
         {{"adresse1", "radio.example:8000"},
          {"pseudo2", "<b>Radio & \"Co\"</b>\r\nBcc: x@example.com"},
          {"adresse2", "b.example:8080"},
          {"adresse3", "x\"><script>alert(1)</script>"}},
         {"<li><a href=\"http://radio.example:8000\">radio.example:8000</a></li>",
          "<li>&lt;b&gt;Radio &amp; &quot;Co&quot;&lt;/b&gt;",
          "Bcc: x@example.com - <a href=\"http://b.example:8080\">b.example:8080</a></li>",
          "<li>x&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;</li>", "recocher"},
         {"adresse1"}},
        {"php_alerte_telechargement.php",
         "Ondivelkaster - Erreur de téléchargement",
         {{"date", "1765800000"}, {"fichier", "https://radio.example/f.mp3?a=1&b=<2>"}},
         {"15/12/2025 à ", "https://radio.example/f.mp3?a=1&amp;b=&lt;2&gt;"},
         {"date", "fichier"}},
        {"php_alerte_podcasting.php",
         "Ondivelkaster - Erreur de podcasting",
         {{"date", "1765800000"},
          {"source", "/home/radio/<émission> & co.mp3"},
          {"destination", "/podcasts/2025ab.mp3"}},
         {"15/12/2025 à ", "/home/radio/&lt;émission&gt; &amp; co.mp3", "/podcasts/2025ab.mp3", "recocher"},
         {"date", "source", "destination"}},
    };
}

// Removes every pair of that name and keeps the others in their order; the list passed in is left
// as it is.
Champs sans(const Champs &champs, const QString &nom)
{
    Champs reste;
    for (const auto &champ : champs)
        if (champ.first != nom)
            reste.append(champ);
    return reste;
}

} // namespace

// Each script gets a new copy, and so a new recipient, which lets the count of one mail hold
// whatever was sent before.
TEST(ScriptsAlerte, ACompletePostSendsOneHtmlMailWithTheValuesEscapedInItsBody)
{
    EXIGER_KIT_MAIL();
    for (const CasScript &c : cas()) {
        SCOPED_TRACE(c.fichier);
        const ScriptAlerte alerte(QString::fromLatin1(c.fichier));
        // A copy that could not be written ends the test here, before its failed posts hide the
        // real cause.
        ASSERT_EQ(alerte.script().erreur(), QString());

        const auto reponse = alerte.script().Poster(c.champs);
        EXPECT_EQ(reponse.statut, 200);
        EXPECT_EQ(reponse.corps, kMailEnvoye);

        // The folder is read once, with no waiting: the check counts on the mail being stored by
        // the time the reply has come back.
        const QList<Mail> mails = alerte.mails();
        // Has to be an ASSERT, since at(0) on an empty list is out of range.
        ASSERT_EQ(mails.size(), 1);
        const Mail &mail = mails.at(0);
        const QString sujet = QString::fromUtf8(c.sujet);
        // The subject is expected as one base64 word of its UTF-8 bytes, with the line ending
        // right after it, so a subject folded over two lines would fail.
        EXPECT_TRUE(mail.entetes.contains(
            QStringLiteral("Subject: =?UTF-8?B?%1?=\n").arg(QString::fromLatin1(sujet.toUtf8().toBase64()))))
            << mail.entetes.toStdString();
        EXPECT_TRUE(mail.entetes.contains(QStringLiteral("Content-Type: text/html; charset=UTF-8\n")));
        EXPECT_TRUE(mail.entetes.contains(QStringLiteral("From: Ondivelkaster Bot <radio@example.com>\n")));
        // The address that is not one is not a recipient.
        EXPECT_FALSE(mail.entetes.contains(QStringLiteral("nobody")));
        for (const auto &[nom, valeur] : c.champs)
            for (const QString &ligne : valeur.split(QStringLiteral("\r\n")))
                EXPECT_FALSE(mail.entetes.contains(ligne)) << "posted value in the headers: " << ligne.toStdString();
        for (const QString &attendu : c.attendus)
            EXPECT_TRUE(mail.corps.contains(attendu)) << attendu.toStdString() << "\n" << mail.corps.toStdString();
        // The escaped form "&lt;script" does not match, so this fails only on a real tag.
        EXPECT_FALSE(mail.corps.contains(QStringLiteral("<script"))) << mail.corps.toStdString();
    }
}

// Links are made of http and https addresses only.
TEST(ScriptsAlerte, OnlyHttpAddressesBecomeLinks)
{
    EXIGER_KIT_MAIL();
    // One copy serves the three posts, hence the three mails expected below.
    const ScriptAlerte alerte(QStringLiteral("php_alerte_telechargement.php"));
    ASSERT_EQ(alerte.script().erreur(), QString());
    for (const char *fichier : {"javascript:alert(1)", "ftp://radio.example/f.mp3", "file:///etc/passwd"}) {
        SCOPED_TRACE(fichier);
        const auto reponse = alerte.script().Poster({{"date", "1765800000"}, {"fichier", fichier}});
        // Such an address is not refused: the mail still goes out, only without a link.
        EXPECT_EQ(reponse.corps, kMailEnvoye);
    }
    const QList<Mail> mails = alerte.mails();
    ASSERT_EQ(mails.size(), 3);
    for (const Mail &mail : mails)
        EXPECT_FALSE(mail.corps.contains(QStringLiteral("<a "))) << mail.corps.toStdString();
}

TEST(ScriptsAlerte, APostWithoutOneOfItsFieldsSendsNothing)
{
    EXIGER_KIT_MAIL();
    for (const CasScript &c : cas()) {
        const ScriptAlerte alerte(QString::fromLatin1(c.fichier));
        ASSERT_EQ(alerte.script().erreur(), QString());
        // All the posts of one script go to the same copy, so the single check for no mails after
        // the loop covers every one of them.
        for (const QString &manquant : c.obligatoires) {
            SCOPED_TRACE(std::string(c.fichier) + " without " + manquant.toStdString());
            const auto reponse = alerte.script().Poster(sans(c.champs, manquant));
            EXPECT_NE(reponse.corps, kMailEnvoye);
        }
        // A form without a single field is tried as well.
        const auto vide = alerte.script().Poster({});
        EXPECT_NE(vide.corps, kMailEnvoye);
        EXPECT_TRUE(alerte.mails().isEmpty()) << c.fichier;
    }
}

// With a password in the script, a post without it or with another one is
// refused and sends nothing; the program's password is accepted.
TEST(ScriptsAlerte, APasswordSetInTheScriptRefusesPostsWithoutIt)
{
    EXIGER_KIT_MAIL();
    // The quote, the backslash and the accented letter take the password through the escaping in
    // LitteralPhp() and through UTF-8 on both sides; a slip in either would refuse the right
    // password below.
    const QString motDePasse = QStringLiteral("s3cr'et\\é");
    for (const CasScript &c : cas()) {
        SCOPED_TRACE(c.fichier);
        const ScriptAlerte alerte(QString::fromLatin1(c.fichier), motDePasse);
        ASSERT_EQ(alerte.script().erreur(), QString());
        // First no password, then the beginning of the right one, which a setting cut short at its
        // backslash or a comparison of the first letters would let through.
        for (const Champs &refuse : {c.champs, c.champs + Champs{{"motdepasse", "s3cr'et"}}}) {
            const auto reponse = alerte.script().Poster(refuse);
            EXPECT_EQ(reponse.statut, 403);
        }
        // Must come before the accepted post, which sends a mail to the same recipient.
        EXPECT_TRUE(alerte.mails().isEmpty());

        const auto reponse = alerte.script().Poster(c.champs + Champs{{"motdepasse", motDePasse}});
        EXPECT_EQ(reponse.corps, kMailEnvoye);
        EXPECT_EQ(alerte.mails().size(), 1);
    }
}
