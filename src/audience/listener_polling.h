// The listener polling of the audience servers: what each kind of server is
// asked and how its answer reads, the result text that both polling paths
// (from this computer, or through the station's script "phpanalyse.php")
// produce, the worker that runs one poll, and the core that schedules the
// polls and stores their results on the main thread.
#pragma once

#include "audience/audience_settings.h"
#include "foundation/lists.h"
#include "foundation/workers.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <optional>

namespace ondi {

class TIdMultiPartFormDataStreamEx;

// TServeur::TypeServeur, the item index of the type combo.
enum : int {
    kTypeAudienceShoutcast = 0,
    kTypeAudienceIcecast = 1,
    kTypeAudienceSteamcast = 2,
    kTypeAudienceService = 3, // the audience service, asked by radio identifier
    kTypeAudienceShoutcast2 = 4,
};

// TServeur::Etat.
enum : int {
    kEtatAudienceNonTeste = -1,
    kEtatAudienceCoupe = 0,       // the mount is not on the server
    kEtatAudienceIlisible = 1,    // an answer that does not read
    kEtatAudienceSansReponse = 2, // no answer (connection, time-out, HTTP error)
    kEtatAudienceOK = 3,
};

inline constexpr int kDelaiLectureDirectMs = 5000;
inline constexpr int kRedirectionsDirectMax = 1;
inline constexpr int kDelaiLectureScriptMs = 50000;
inline constexpr int kRedirectionsScriptMax = 2;
inline constexpr int kIntervalleDemarrageMs = 1000;
// A reply longer than this fails its request (state 2, or no result in
// script mode): an address typed with the stream's port instead of the
// admin port sends audio without end, and never trips the read time-out.
// Status pages and listener lists of large servers stay far below it.
inline constexpr qint64 kTailleReponseMax = 8 * 1024 * 1024;

// --- Requests (pure) --------------------------------------------------------------------

// Host and port of a server's address: trimmed, "http://" put in front unless
// it begins with it (case ignored), read as a URL. The port is "80" when the
// address names none; the host is empty when the address does not read.
struct THotePortAudience
{
    QString Hote;
    QString Port = QStringLiteral("80");
};
THotePortAudience HotePortAudience(const QString &adresse);

// The mount as the requests use it: trimmed, with "/" put in front unless it
// begins with one (an empty mount is "/"); but for Shoutcast 2, where it is
// the stream id, only trimmed.
QString MontageAudience(const TServeur &serveur);

// A query value: its UTF-8 bytes with letters and digits kept and every
// other byte "%XX", so that "&", "#", "+" or "%" in a password, login or
// mount reach the server intact.
QString ValeurRequeteAudience(const QString &valeur);

// The "Authorization" header value of every direct request: "Basic " and
// the Base64 of the UTF-8 "login:password" (both trimmed).
QByteArray AutorisationAudience(const TServeur &serveur);

// The status request of a server in direct mode; empty when it cannot be
// asked (an audience-service server while no service host is set, or an
// unknown type). hoteService is TReglagesAudience::HoteServiceAudience.
QString UrlSondageDirect(const TServeur &serveur, const QString &hoteService);
// Icecast's second request: the listener list of the server's mount.
QString UrlListeClientsIcecast(const TServeur &serveur);

// The form fields of the script mode, in order: for the i-th server
// (from 0) "adresse"+i, "port"+i, "type"+i (TypeServeur + 1), "passe"+i,
// "montage"+i, "login"+i; a Shoutcast server sends an empty mount and the
// login "admin". Then "motdepasse" with the script's shared password, only
// when there is one.
QList<QPair<QString, QString>> ChampsSondageScript(const QList<TServeur> &serveurs, const QString &motDePasse);
void RemplirFormulaireScript(TIdMultiPartFormDataStreamEx &formulaire, const QList<TServeur> &serveurs,
                             const QString &motDePasse);

// --- Answers (pure) ----------------------------------------------------------------------

// The answer as the XML reader gets it: without the "<?xml ...>" line, without
// every "<!...>" part (nested ones included: a DOCTYPE with its internal
// subset), trimmed.
QString NettoyerReponseXML(const QString &reponse);

// The outcome of one server in one poll.
struct TResultatServeur
{
    int Etat = kEtatAudienceNonTeste;
    int Slots = 0; // capacity, -1 unknown, 0 unlimited
    int Auditeurs = 0;
    int Bitrate = 0; // kbit/s
    int Moyenne = 0; // average listening time in seconds, -1 unknown

    bool operator==(const TResultatServeur &) const = default;
};

// The state and figures of a server from its status answer (the body as
// received; it is cleaned here). For a state-3 Icecast server the listeners
// and the average come from the second request (AnalyserListeClientsIcecast).
TResultatServeur AnalyserReponseServeur(const TServeur &serveur, const QString &reponse);
// Icecast's listener list: the number of listeners of the first source and
// the mean of their connection times, rounded. False when the answer does
// not read (the counts are then left alone).
bool AnalyserListeClientsIcecast(const QString &reponse, int &auditeurs, int &moyenne);

// --- The result text (pure) ------------------------------------------------------------

// "0", "1" or "2", or for state 3 "3|slots|listeners|bitrate|average".
QString TexteItemResultat(const TResultatServeur &resultat);
// Every item followed by a NUL, then one more NUL.
QString TexteResultat(const QList<TResultatServeur> &resultats);

// The items of a result text, with the figures brought into range: empty
// when the text does not end with two NULs or does not hold exactly
// nombreServeurs items. An item whose state is not 0 to 3 reads as state -1
// with every figure 0.
std::optional<QList<TResultatServeur>> AnalyserResultat(const QString &resultat, int nombreServeurs);
TResultatServeur AnalyserItemResultat(const QString &item);

// The raw result as it is shown (Ctrl + "Forcer màj"): one line per item.
QString TexteResultatBrut(const QString &resultat);

// Uptime in percent with two decimals; -1.0 when the server was never polled.
double Disponibilite(qint64 tests, qint64 testsOk);

// --- Figures over the list (pure) ------------------------------------------------------

// The listeners of the enabled servers in state 3; -1 when the tool is off or
// no such server exists.
int TotalAuditeurs(const QList<TServeur> &serveurs, bool outil);
// At least one enabled server, the tool on, and either direct mode or a
// script address in http or https.
bool SurveillanceAudienceConfiguree(const QList<TServeur> &serveurs, const TReglagesAudience &reglages);

// --- The worker -------------------------------------------------------------------------

// One poll of the enabled servers.
class TThreadServeurs final : public TThreadTravail
{
public:
    enum : int { kLibre = 0, kOccupe = 1, kOccupeBrut = 2 };

    struct TParametres
    {
        QList<TServeur> Serveurs; // the enabled servers, in list order
        QString URLEnvoi;         // the script's address
        bool Direct = true;
        QString HoteServiceAudience;
        QString MotDePasse; // the script's shared password
        bool Brut = false;  // show the raw result
        int DelaiLectureDirectMs = kDelaiLectureDirectMs;
        int DelaiLectureScriptMs = kDelaiLectureScriptMs;
    };
    // Run on the main thread through synchronous calls.
    using TRappel = std::function<void(TThreadServeurs &)>;

    TThreadServeurs(TParametres parametres, TRappel enregistrer, TRappel terminer);

    const TParametres &Parametres() const { return m_parametres; }
    // The copy of the servers: emptied at the end of the run.
    const QList<TServeur> &Serveurs() const { return m_parametres.Serveurs; }
    // The result text (the script's reply in script mode).
    const QString &Resultat() const { return m_resultat; }
    // kLibre, kOccupe or kOccupeBrut; read from any thread.
    int Occupe() const { return m_occupe.load(); }

    // One server asked from this computer (outside any thread).
    static TResultatServeur SonderServeur(const TServeur &serveur, const QString &hoteService, int delaiLectureMs);
    // The script asked for every server; empty on any failure.
    static QString SonderParScript(const QList<TServeur> &serveurs, const QString &url, const QString &motDePasse,
                                   int delaiLectureMs);

protected:
    void Executer() override;

private:
    TParametres m_parametres;
    TRappel m_enregistrer;
    TRappel m_terminer;
    QString m_resultat;
    std::atomic<int> m_occupe;
};

// --- The core ---------------------------------------------------------------------------

// Schedules the polls and stores their results; lives on the main thread and
// is owned by the main window. The lists and the settings belong to the
// window and outlive this object.
class TSondageAudience final
{
    Q_DISABLE_COPY_MOVE(TSondageAudience)

public:
    TSondageAudience(TListesParametres &listes, TReglagesAudience &reglages);
    // Stops a poll under way (waiting for it).
    ~TSondageAudience();

    // Registered by the shell under the name "ThreadServeurs".
    EmplacementThread<TThreadServeurs> ThreadServeurs;
    // Started at 1000 ms; stopped while a poll runs, re-armed at
    // Intervalle minutes by each store.
    QTimer HorlogeEnvoiServeurs;

    // Read time-outs of the next polls.
    int DelaiLectureDirectMs = kDelaiLectureDirectMs;
    int DelaiLectureScriptMs = kDelaiLectureScriptMs;

    // --- What the polling asks of the rest of the program (each optional) ---
    std::function<qint64()> Maintenant;                        // local Unix seconds
    std::function<void()> ActualiserAudience;                  // the audience views
    std::function<void(bool)> ActiverForcerMAJ;                // enabled state of "Forcer màj"
    std::function<void(const QString &)> AfficherResultatBrut; // the script viewer
    // The failing servers of an accepted poll: ("pseudo"+n, name), ("adresse"+n,
    // address), n from 1.
    std::function<void(const QList<QPair<QString, QString>> &)> CompterAlerte;
    // After an accepted poll; the charts page redraws when "Suivi en temps
    // réel" is on.
    std::function<void()> RedessinerGraphiqueActuel;
    // After the store changed the in-memory servers (the list repaints).
    std::function<void()> ServeursMisAJour;

    // The timer's handler: starts a poll when one may run.
    void HorlogeEnvoiServeursTimer();
    // "Forcer màj"; brut (Ctrl held) shows the raw result.
    void ForcerMiseAJour(bool brut);

    bool SurveillanceAudienceConfiguree() const;
    bool SondageEnCours() const;
    bool SurveillanceAudiencePrete() const;
    // Calls ActiverForcerMAJ with SurveillanceAudiencePrete(); the page calls
    // it after each change of the list, the tool box, the mode or the
    // script address.
    bool MettreAJourForcerMAJ();
    // A new interval: applied at once unless a poll runs (it then applies
    // when the poll ends).
    void AppliquerIntervalle();
    int TotalAuditeurs() const;

    // The store of one poll's result (main thread). True when the result
    // was accepted (it ends with two NULs) and its figures, if it held one
    // per server polled, were committed; a failed commit stores nothing and
    // gives false.
    bool EnregistrerResultats(const QList<TServeur> &copie, const QString &resultat, bool brut);
    // The end of a poll: "Forcer màj" follows SurveillanceAudiencePrete().
    void TerminerSondage();

    // Stops a poll under way (shutdown).
    void Arreter();

private:
    void lancer(bool brut);
    qint64 maintenant() const;
    int intervalleMs() const;

    TListesParametres &m_listes;
    TReglagesAudience &m_reglages;
};

} // namespace ondi
