// The custom messages' post, stepped second by second on a given clock
// against the scripted HTTP peer: which text goes out when, the 10-second
// rule, the retry after a refused post, the tool switched off, the address
// rules and the form's fields. The companion script itself runs under the
// test kit's PHP server in peers/.
#include "foundation/database.h"
#include "foundation/workers.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "support/fake_http_peer.h"
#include "support/local_time.h"
#include "titling/custom_messages.h"
#include "titling/titling_settings.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace ondi;
using namespace ondi::test;

namespace {

// Monday 14 December 2026, local time.
qint64 lundi(int heure, int minute, int seconde = 0)
{
    return UnixLocal(2026, 12, 14, heure, minute, seconde);
}

// Plans the text on one weekday only, counted from 0 for Monday, with the start and end as minutes
// since midnight. The end minute is played in full: with 12 * 60 + 30 the message still runs at
// 12:30:59 and stops at 12:31:00.
TEvenement message(const QString &texte, int jour, int debut, int fin)
{
    TEvenement e;
    e.Nom = texte;
    e.Jours[std::size_t(jour)] = {1, debut, fin};
    return e;
}

// A message core on a list of its own, posting to the peer.
struct Banc
{
    // The order of these members matters: messages is built from emissions, so it comes after it,
    // and destruction runs backwards, which keeps the peer up until the messages are gone.
    PairHttpFactice pair;
    TEmissions emissions;
    TMessagesPersonnalises messages{emissions};

    explicit Banc(const QList<TEvenement> &evenements = {})
    {
        emissions.Evenements = evenements;
        // The list and the planning are two separate fields of emissions, so both are filled from
        // the same events.
        RemplirPlanning(emissions.PlanningEvenements, evenements);
        messages.Reglages.Outil = true;
        // The blanks around the address and the default text are deliberate: the tests expect
        // "Bienvenue" without them and a post that still reaches the peer.
        messages.Reglages.URL = QStringLiteral("  ") + pair.url(QStringLiteral("/phpmessages.php")) + u' ';
        messages.Reglages.Defaut = QStringLiteral(" Bienvenue ");
        messages.MotDePasseMessages = QStringLiteral("sécret");
    }

    // Serves the worker's synchronous call until it has ended.
    void attendreFin()
    {
        // The worker makes calls that this thread must serve, so a plain blocking wait would leave
        // both waiting for each other. No worker at all, as when a tick posts nothing, counts as
        // finished.
        ASSERT_TRUE(Attendre([&] {
            DrainerAppelsSynchrones();
            QCoreApplication::processEvents();
            return !messages.ThreadMessages || messages.ThreadMessages->isFinished();
        }));
        // The condition drains before it looks at isFinished(), so whatever was queued between the
        // two is handled here, before the test reads any result.
        DrainerAppelsSynchrones();
        QCoreApplication::processEvents();
    }

    // One tick; the post it started (if any) is over on return.
    void tick(qint64 t)
    {
        // The time is a parameter, so half an hour of schedule is stepped without any real waiting
        // between ticks.
        messages.HorlogeMessagesTimer(t);
        attendreFin();
    }

    // Collects the "message" part of every request in order of arrival. Refused posts are listed
    // too, since the peer records a request whatever it replies, and a post that clears the
    // message shows up as an empty string.
    QStringList messagesRecus() const
    {
        QStringList recus;
        for (const RequeteRecue &r : pair.requetes()) {
            for (const PartieFormulaire &p : PartiesFormulaire(r)) {
                if (p.nom == "message")
                    recus << QString::fromUtf8(p.contenu);
            }
        }
        return recus;
    }
};

} // namespace

TEST(MessagesPersonnalises, LeMessageDuMomentPuisLeDefautAuxPremiersTicksPermis)
{
    Banc banc({message(QStringLiteral(" Flash café "), 0, 12 * 60, 12 * 60 + 30)});
    banc.pair.Definir("/phpmessages.php", ReponseScriptee::Statut(200, "ok"));
    QSignalSpy enCours(&banc.messages, &TMessagesPersonnalises::MessageEnCours);
    struct Poste
    {
        qint64 moment;
        QString texte;
    };
    QList<Poste> postes;
    // Starts 30 seconds before the message and ends 15 seconds after the default is due back, so a
    // late or repeated post would show up as an extra or shifted entry.
    for (qint64 t = lundi(11, 59, 30); t <= lundi(12, 31, 15); ++t) {
        const int avant = int(banc.pair.nombreRequetes());
        banc.tick(t);
        // Only a tick that raised the request count is recorded, with the text of the newest post,
        // so each entry holds the exact second at which that text went out.
        if (banc.pair.nombreRequetes() > avant)
            postes.append({t, banc.messagesRecus().constLast()});
    }
    ASSERT_EQ(postes.size(), 3);
    EXPECT_EQ(postes[0].moment, lundi(11, 59, 30));
    EXPECT_EQ(postes[0].texte, QStringLiteral("Bienvenue"));
    EXPECT_EQ(postes[1].moment, lundi(12, 0));
    EXPECT_EQ(postes[1].texte, QStringLiteral("Flash café"));
    // The end is 12:30, yet the default returns at 12:31:00, because the last minute belongs to
    // the message.
    EXPECT_EQ(postes[2].moment, lundi(12, 31));
    EXPECT_EQ(postes[2].texte, QStringLiteral("Bienvenue"));
    EXPECT_EQ(banc.messages.DernierMessageEnvoye, QStringLiteral("Bienvenue"));

    // The field shows the message of the moment each second, posted or not.
    ASSERT_FALSE(enCours.isEmpty());
    EXPECT_EQ(enCours.at(0).at(0).toString(), QStringLiteral("Bienvenue"));
    // There is one signal per tick, so the index is the number of seconds since 11:59:30: index 30
    // is 12:00:00.
    EXPECT_EQ(enCours.at(30).at(0).toString(), QStringLiteral("Flash café"));

    // The form: both fields in UTF-8, 8bit, with the trimmed password.
    const RequeteRecue r = banc.pair.requetes().at(1);
    EXPECT_EQ(r.methode, "POST");
    EXPECT_EQ(r.chemin, "/phpmessages.php");
    const auto parties = PartiesFormulaire(r);
    ASSERT_EQ(parties.size(), 2);
    EXPECT_EQ(parties[0].nom, "message");
    EXPECT_EQ(parties[0].contenu, QStringLiteral("Flash café").toUtf8());
    EXPECT_EQ(parties[1].nom, "motdepasse");
    EXPECT_EQ(parties[1].contenu, QStringLiteral("sécret").toUtf8());
    for (const PartieFormulaire &p : parties) {
        const QByteArray enTetes = p.enTetes.toLower();
        EXPECT_TRUE(enTetes.contains("charset=utf-8")) << enTetes.constData();
        EXPECT_TRUE(enTetes.contains("content-transfer-encoding: 8bit")) << enTetes.constData();
    }
}

TEST(MessagesPersonnalises, DixSecondesEntreDeuxPostesEtNouvelEssaiApresUnRefus)
{
    // The first post at t0 gets the reply; the default then changes at t0+5.
    // A refused post (an error, or a redirection, which is not followed)
    // leaves the remembered text as it was, so the same text goes again.
    struct Cas
    {
        const char *nom;
        ReponseScriptee reponse;
        QString dernierApresT0;
    } cas[] = {
        {"200", ReponseScriptee::Statut(200, "ok"), QStringLiteral("A")},
        {"500", ReponseScriptee::Statut(500, "erreur"), QString()},
        {"302", ReponseScriptee::Redirection("/ailleurs.php"), QString()},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Banc banc;
        // The replies are used in order: the case's own reply answers the post at t0, the 200
        // answers the next one.
        banc.pair.Ajouter(c.reponse);
        banc.pair.Ajouter(ReponseScriptee::Statut(200, "ok"));
        banc.messages.Reglages.Defaut = QStringLiteral("A");
        const qint64 t0 = lundi(9, 0);
        banc.tick(t0);
        EXPECT_EQ(banc.messagesRecus(), QStringList{QStringLiteral("A")});
        EXPECT_EQ(banc.messages.DernierMessageEnvoye, c.dernierApresT0);
        // The text to send differs from here on, so only the waiting time can hold back the next
        // post.
        banc.messages.Reglages.Defaut = QStringLiteral("B");
        for (qint64 t = t0 + 1; t <= t0 + 10; ++t)
            banc.tick(t);
        // The tenth second is still too early and t0 + 11 is the first that may post. This holds
        // after the 500 and the 302 as well: the wait runs from the attempt, not from the last
        // success.
        EXPECT_EQ(banc.pair.nombreRequetes(), 1);
        banc.tick(t0 + 11);
        EXPECT_EQ(banc.messagesRecus(), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
        EXPECT_EQ(banc.messages.DernierMessageEnvoye, QStringLiteral("B"));
    }
}

TEST(MessagesPersonnalises, UnRefusRepostLeMemeTexte)
{
    Banc banc;
    banc.pair.Ajouter(ReponseScriptee::Statut(500, "erreur"));
    banc.pair.Ajouter(ReponseScriptee::Redirection("/ailleurs.php"));
    // The posts fall at t0 (500), t0 + 11 (302) and t0 + 22 (200). The two spare replies would
    // serve a fourth post at t0 + 33, which must not come because the text was accepted and
    // remembered.
    for (int i = 0; i < 3; ++i)
        banc.pair.Ajouter(ReponseScriptee::Statut(200, "ok"));
    const qint64 t0 = lundi(9, 0);
    for (qint64 t = t0; t <= t0 + 40; ++t)
        banc.tick(t);
    EXPECT_EQ(banc.messagesRecus(),
              QStringList({QStringLiteral("Bienvenue"), QStringLiteral("Bienvenue"), QStringLiteral("Bienvenue")}));
    EXPECT_EQ(banc.messages.DernierMessageEnvoye, QStringLiteral("Bienvenue"));
}

TEST(MessagesPersonnalises, OutilCoupeVideLeMessageDuSite)
{
    Banc banc;
    banc.pair.Definir("/phpmessages.php", ReponseScriptee::Statut(200, "ok"));
    const qint64 t0 = lundi(9, 0);
    banc.tick(t0);
    ASSERT_EQ(banc.messages.DernierMessageEnvoye, QStringLiteral("Bienvenue"));

    // Switching off posts an empty message by itself, without a tick, so the test has to wait for
    // that worker explicitly.
    banc.messages.ChangerOutil(false, t0 + 20);
    banc.attendreFin();
    EXPECT_EQ(banc.messagesRecus(), QStringList({QStringLiteral("Bienvenue"), QString()}));
    EXPECT_TRUE(banc.messages.DernierMessageEnvoye.isEmpty());
    EXPECT_FALSE(banc.messages.Reglages.Outil);

    // Off, the ticks post nothing.
    for (qint64 t = t0 + 21; t <= t0 + 60; ++t)
        banc.tick(t);
    // The two requests are the welcome text and the post that cleared it.
    EXPECT_EQ(banc.pair.nombreRequetes(), 2);
}

TEST(MessagesPersonnalises, AdressesAcceptees)
{
    struct Cas
    {
        const char *nom;
        QString url; // "*" stands for the peer's address without its scheme
        bool poste;
    } cas[] = {
        {"http", QStringLiteral("http://*"), true},   {"HTTP", QStringLiteral(" HTTP://* "), true},
        {"https", QStringLiteral("https://*"), true}, {"sans schéma", QStringLiteral("*"), false},
        {"ftp", QStringLiteral("ftp://*"), false},    {"vide", QString(), false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        Banc banc;
        banc.pair.Definir("/phpmessages.php", ReponseScriptee::Statut(200, "ok"));
        QString sansSchema = banc.pair.url(QStringLiteral("/phpmessages.php"));
        sansSchema.remove(QStringLiteral("http://"));
        // The copy is needed because replace() changes the string in place and the case is const.
        banc.messages.Reglages.URL = QString(c.url).replace(u'*', sansSchema);
        // The result tells whether the address was accepted and a post begun, not whether it
        // succeeded. The peer's own address is plain http, so the https case checks only this and
        // the time noted, and requests are counted for refused addresses only.
        EXPECT_EQ(banc.messages.EnvoyerMessageURL(QStringLiteral("Bienvenue"), lundi(9, 0)), c.poste);
        banc.attendreFin();
        EXPECT_EQ(banc.messages.DernierEnvoiMessage, c.poste ? lundi(9, 0) : 0);
        if (!c.poste) {
            EXPECT_EQ(banc.pair.nombreRequetes(), 0);
        }
    }
}

TEST(MessagesPersonnalises, ProchainMessage)
{
    // Nothing planned: "(Aucun)"; else the search starts after the message
    // running now.
    {
        Banc banc;
        QSignalSpy prochain(&banc.messages, &TMessagesPersonnalises::ProchainMessage);
        // With the tool off the tick still announces the next message.
        banc.messages.Reglages.Outil = false;
        banc.tick(lundi(9, 0));
        ASSERT_EQ(prochain.size(), 1);
        const auto p = prochain.at(0).at(0).value<TProchainEvenement>();
        EXPECT_EQ(p.Nom, QStringLiteral("(Aucun)"));
        EXPECT_EQ(p.Quand, QStringLiteral("Prochain message :"));
    }
    Banc banc({message(QStringLiteral("Matin"), 0, 9 * 60, 9 * 60 + 59),
               message(QStringLiteral("Midi"), 0, 12 * 60, 12 * 60 + 30),
               message(QStringLiteral("Mardi"), 1, 8 * 60, 8 * 60 + 5)});
    // These calls take no time parameter, so the clock of emissions is replaced. At 9:30 "Matin"
    // is running and the search goes on to "Midi".
    banc.emissions.Maintenant = [] { return lundi(9, 30); };
    const TProchainEvenement p = banc.emissions.ProchainMessage();
    EXPECT_EQ(p.Nom, QStringLiteral("Midi"));
    EXPECT_EQ(p.Quand, QStringLiteral("Prochain message aujourd'hui à 12:00 :"));
    EXPECT_EQ(banc.emissions.TexteEvenementEnCours(), QStringLiteral("Matin"));
    // One minute past the end of "Midi" nothing runs, hence the index -1, and the search moves on
    // to the next day.
    banc.emissions.Maintenant = [] { return lundi(12, 31); };
    EXPECT_EQ(banc.emissions.ProchainMessage().Quand, QStringLiteral("Prochain message mardi à 08:00 :"));
    EXPECT_EQ(banc.emissions.IndexEvenementEnCours(), -1);
    EXPECT_TRUE(banc.emissions.TexteEvenementEnCours().isEmpty());
}

TEST(MessagesPersonnalises, ChevauchementEntreMessagesDistinctsParLaCasse)
{
    // "Flash" and "flash" are two messages; the overlap report names the
    // other one with its own case, and leaves out the message shown.
    TEmissions emissions;
    emissions.Evenements = {message(QStringLiteral("Flash"), 2, 600, 660),
                            message(QStringLiteral("flash"), 2, 700, 720)};
    emissions.EvenementAffiche = 1;
    // 650 to 700 meets "Flash" (600 to 660) and also touches "flash" at 700, but the latter is the
    // one shown and is not reported.
    EXPECT_EQ(emissions.ChevauchementEvenement(2, 650, 700),
              QStringLiteral("Horaire non validé : chevauchement avec\n\"Flash\""));
    // 661 is the first free minute after "Flash", whose end minute 660 is taken.
    EXPECT_TRUE(emissions.ChevauchementEvenement(2, 661, 699).isEmpty());
    EXPECT_TRUE(emissions.ChevauchementEvenement(3, 600, 700).isEmpty());
    emissions.EvenementAffiche = 0;
    EXPECT_EQ(emissions.ChevauchementEvenement(2, 719, 800),
              QStringLiteral("Horaire non validé : chevauchement avec\n\"flash\""));
}

namespace {
class ClesMessages : public test::FixtureBase
{
};
} // namespace

TEST_F(ClesMessages, LuesApresLAnnonceEtDansLeurType)
{
    TReglagesModes modes;
    const bool messagesAnimateurs = true;
    TReglagesMessages reglages;
    // The keys write into reglages when they are read, so it must outlive the list.
    const TClesConfiguration cles = ClesConfigurationTitrage(modes, messagesAnimateurs, &reglages);
    QStringList noms;
    for (const TCleConfiguration &cle : cles)
        noms << cle.cle;
    const qsizetype annonce = noms.indexOf(QStringLiteral("Annonce_B"));
    // indexOf gives -1 for an absent key, which would make the slice below meaningless.
    ASSERT_GE(annonce, 0);
    EXPECT_EQ(noms.mid(annonce, 5),
              QStringList({"Annonce_B", "Message_Actif", "Message_URL", "Message_Defaut", "Emission prioritaire"}));

    Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Message_Actif', '-1')");
    // The address is 623 characters long, so that reading has to cut it to the maximum.
    Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Message_URL', ?)",
             {QStringLiteral("http://exemple.invalid/") + QString(600, u'x')});
    Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Message_Defaut', ' Bienvenue ')");
    for (const TCleConfiguration &cle : cles)
        cle.lire();
    EXPECT_TRUE(reglages.Outil);
    EXPECT_EQ(reglages.URL.size(), kLongueurMaxURLMessage);
    // Blanks survive reading; they are removed only when the text is sent.
    EXPECT_EQ(reglages.Defaut, QStringLiteral(" Bienvenue "));
}
