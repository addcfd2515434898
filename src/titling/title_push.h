// The push of the title for the air to the broadcast servers: the request of
// each kind of server and the rule that says whether it took the title, the
// worker that goes through the enabled servers, and the core that starts it
// every DelaiEnvoiServeurs ticks and writes the outcome back into the list.
#pragma once

#include "titling/titling_lists.h"
#include "foundation/workers.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QObject>
#include <QString>

#include <functional>

namespace ondi {

// TServeurDiffusion::TypeServeur, the item index of the type combo.
enum : int {
    kServeurShoutcast = 0,
    kServeurIcecast = 1,
    kServeurSteamcast = 2,
    kServeurRadionomy = 3,
    kServeurShoutcast2 = 4,
};

// TServeurDiffusion::Etat.
enum : int {
    kEtatServeurAccepte = 0,
    kEtatServeurEchec = 1,
    kEtatServeurNonEssaye = 2,
};

// TServeurDiffusion::Encodage.
enum : int {
    kEncodageLatin1 = 0, // Windows-1252 bytes
    kEncodageUTF8 = 1,
};

inline constexpr int kDelaiPingServeurMs = 750;
inline constexpr int kDelaiLectureServeurMs = 2000;
inline constexpr int kRedirectionsServeurMax = 2;

// --- Requests and replies (pure) ---------------------------------------------------

// The server's address trimmed and lower-cased, "http://" put in front unless
// it begins with "http://" or "https://" (a secure address stays secure), and
// "/" appended unless it ends with one.
QString AdresseBaseServeur(const QString &adresse);

// Host and port of the base address, as they are pinged. The port is the one
// typed, else the scheme's (80 or 443); the host is empty when the address
// cannot be read.
struct THoteServeur
{
    QString Hote;
    int Port = 0;
};
THoteServeur HoteServeur(const QString &adresse);

// The title as the "song" parameter: Windows-1252 or UTF-8 bytes by
// encodage, form-encoded (letters and digits kept, every other byte "%XX"
// upper case), a blank as "%20".
QString TexteChanson(const QString &titre, int encodage);

// Any other query value (password, mount, stream id): its UTF-8 bytes encoded
// the same way, so "&", "#", "+" or "%" in a password reach the server intact.
QString ValeurRequete(const QString &valeur);

struct TRequetePoussee
{
    bool Envoyer = false; // false: this server is never sent a request (Icecast or Steamcast without login)
    QString Url;
    QList<QPair<QByteArray, QByteArray>> EnTetes; // Authorization for Icecast and Steamcast
};

// The administration request that gives the server the title.
TRequetePoussee RequetePoussee(const TServeurDiffusion &serveur, const QString &titre);

// How a request ended.
enum class TIssueRequete {
    Reponse,           // a reply came with a status below 400 (corps is its body)
    FermeeSansReponse, // the server closed the connection without a byte
    Erreur,            // anything else: connection, time-out, HTTP status of 400 or more
};

// Whether the server took the title, by the rule of its kind.
bool ReponseAcceptee(int typeServeur, TIssueRequete statut, const QByteArray &corps);

// The reply as it is kept: "(" + short date without the year + " - hh:mm:ss"
// + ") " + the text without its line feeds.
QString ReponseDatee(const QString &texte, const QDateTime &moment);

// --- The worker ----------------------------------------------------------------------

// One server as the worker works on it.
struct TServeurPousse
{
    TServeurDiffusion Serveur;
    QString Reponse;     // the last reply or error, dated
    bool Traite = false; // the worker went through it (a stop may come before)
};

// What the worker needs from outside, copied into it when it is created.
struct TOutilsPoussee
{
    // True when the host answers within the delay (port: for a TCP stand-in).
    std::function<bool(const QString &hote, int delaiMs, int port)> Pinger;
    std::function<QDateTime()> Maintenant;
};
TOutilsPoussee OutilsPousseeParDefaut();

// Pushes one server (steps of the worker for one server, outside any
// thread): state, reply and last title are updated in place.
void PousserServeur(TServeurPousse &serveur, const QString &titre, bool force, const TOutilsPoussee &outils);

class TThreadServeursDiffusion final : public TThreadTravail
{
public:
    // Runs in the worker's synchronous call on the main thread, after the
    // last server (or after a stop request, with the servers done so far).
    using TFin = std::function<void(TThreadServeursDiffusion &)>;

    TThreadServeursDiffusion(bool force, const QString &titre, QList<TServeurPousse> serveurs, TOutilsPoussee outils,
                             TFin fin);

    const bool Force;
    const QString Titre;
    QList<TServeurPousse> Serveurs; // the worker's own copy

    // Every server was gone through (no stop came in between).
    bool Complet() const { return m_complet; }

protected:
    void Executer() override;

private:
    TOutilsPoussee m_outils;
    TFin m_fin;
    bool m_complet = false;
};

// --- The core --------------------------------------------------------------------------

// Copies the outcome of each server of the worker's copy into the list: every
// server whose address matches (case ignored) and, unless the copy is a
// Shoutcast server, whose mount matches too, takes the state, the last title
// and the reply. reponses holds the replies by server id.
void ReporterServeursDiffusion(QList<TServeurDiffusion> &serveurs, QHash<qint64, QString> &reponses,
                               const QList<TServeurPousse> &copie);

// Owns the push slot, the tick counter and the forced-push flag; lives on
// the main thread. The list belongs to the window and outlives this object.
class TPousseeServeursDiffusion final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPousseeServeursDiffusion)

public:
    explicit TPousseeServeursDiffusion(TListe<TServeurDiffusion> &serveurs);
    ~TPousseeServeursDiffusion();

    int DelaiEnvoiServeurs = 10; // ticks between two pushes (5 to 60)
    int Compteur = 0;            // 0 to DelaiEnvoiServeurs - 1
    EmplacementThread<TThreadServeursDiffusion> ThreadServeursDiffusion;
    TOutilsPoussee Outils = OutilsPousseeParDefaut();

    // The push step of HorlogeEnvoiServeursDiffusionTimer, once a second.
    void TopHorloge(const QString &titreEnCours);
    // "Forcer màj": the next push goes to every enabled server.
    void ForcerMiseAJour();
    bool PousseeForcee() const { return m_force; }

    // The last reply or error of a server, dated; empty before its first push.
    QString Reponse(qint64 id) const { return m_reponses.value(id); }
    // The page forgets the reply of an edited or deleted server.
    void OublierReponse(qint64 id) { m_reponses.remove(id); }

    // Enabled servers (EnvoiTitreConfigure).
    int ServeursActifs() const;

    // Stops the push worker (shutdown); waits for it.
    void Arreter();

signals:
    // After each write-back (main thread, in the push worker's synchronous
    // call): the page repaints its list and its memo.
    void ServeursMisAJour();

private:
    void Reporter(TThreadServeursDiffusion &travail);

    TListe<TServeurDiffusion> &m_serveurs;
    QHash<qint64, QString> m_reponses;
    bool m_force = false;
    bool m_forceDepuisDemarrage = false; // pressed while the running push was under way
};

} // namespace ondi
