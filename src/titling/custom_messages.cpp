/*
 * Decides once a second which custom message applies and posts it to the web site when it differs
 * from the last one posted with success. The timer step works out the text, the sending rules
 * filter it, and a worker makes the blocking request on its own copies. A success comes back
 * through a synchronous call that records the text, and the next comparison uses that record. A
 * failed post records nothing, so the same text is tried again later.
 */
#include "titling/custom_messages.h"

#include <algorithm>

#include "foundation/http.h"

namespace ondi {

namespace {

// Whole seconds that must have passed since the previous post was started.
constexpr qint64 kIntervalleMessages = 10;
// In milliseconds. The cap on the whole request is at least twice this, 10000.
constexpr int kDelaiLectureMessages = 5000;

} // namespace

TClesConfiguration ClesConfigurationMessages(TReglagesMessages &r)
{
    TClesConfiguration cles;
    cles.push_back(CleBooleenne(QStringLiteral("Message_Actif"), r.Outil, false));
    cles.push_back(CleTexte(QStringLiteral("Message_URL"), r.URL, {}, false, kLongueurMaxURLMessage));
    cles.push_back(CleTexte(QStringLiteral("Message_Defaut"), r.Defaut, {}, false));
    return cles;
}

// Goes through the text once, so an added backslash is not itself escaped: a'b\c becomes a\'b\\c.
QString EchapperChainePHP(const QString &texte)
{
    QString resultat;
    resultat.reserve(texte.size());
    for (const QChar c : texte) {
        if (c == u'\\' || c == u'\'')
            resultat += u'\\';
        resultat += c;
    }
    return resultat;
}

bool URLMessageValide(const QString &url)
{
    // https as well: the post carries the shared password.
    const QString u = url.trimmed();
    return u.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
        || u.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

// --- The worker ------------------------------------------------------------------

TThreadMessages::TThreadMessages(QPointer<TMessagesPersonnalises> proprietaire, QString url, QString message,
                                 QString motDePasse, int delaiLecture)
    : m_proprietaire(std::move(proprietaire))
    , m_url(std::move(url))
    , m_message(std::move(message))
    , m_motDePasse(std::move(motDePasse))
    , m_delaiLecture(delaiLecture)
{
}

// A failure of any standard exception type becomes false here, so nothing of that kind leaves the
// worker's body.
bool TThreadMessages::Poster(const QString &url, const QString &message, const QString &motDePasse, int delaiLecture)
{
    try {
        TIdMultiPartFormDataStreamEx formulaire;
        formulaire.AddFormField(QStringLiteral("message"), message);
        formulaire.AddFormField(QStringLiteral("motdepasse"), motDePasse);
        TIDHttp http;
        http.ReadTimeout = delaiLecture;
        http.HandleRedirects = false;
        // The script answers one word; only the status is looked at.
        http.TailleMaximale = kTailleReponseCourte;
        http.DelaiMaximal = std::max(kDelaiRequeteCourteMs, 2 * delaiLecture);
        http.Post(url, formulaire);
        // The client returns an unfollowed redirection without an error.
        return http.CodeReponse() < 300;
    } catch (const std::exception &) {
        return false; // posted again once the interval has passed
    }
}

void TThreadMessages::Executer()
{
    // A worker asked to stop during the post reports nothing, and the text stays unrecorded.
    if (!Poster(m_url, m_message, m_motDePasse, m_delaiLecture) || Termine())
        return;
    // The owner pointer is tested inside the synchronous call, on the thread where the owner
    // lives, so it cannot vanish between the test and the use.
    Synchroniser([this] {
        if (m_proprietaire)
            m_proprietaire->messageEnvoye(m_message);
    });
}

// --- The core --------------------------------------------------------------------

TMessagesPersonnalises::TMessagesPersonnalises(TEmissions &emissions, QObject *parent)
    : QObject(parent)
    , m_emissions(emissions)
{
    HorlogeMessages.setObjectName(QStringLiteral("HorlogeMessages"));
    HorlogeMessages.setInterval(1000);
    connect(&HorlogeMessages, &QTimer::timeout, this, [this] { HorlogeMessagesTimer(m_emissions.Maintenant()); });
}

TMessagesPersonnalises::~TMessagesPersonnalises()
{
    // The worker is stopped while the members it may report to still exist.
    ArreterThread(ThreadMessages, true);
}

QString TMessagesPersonnalises::MessageDuMoment(qint64 maintenant) const
{
    const int index = IndexEvenementEnCours(m_emissions.Evenements, maintenant);
    const QString texte = index < 0 ? QString() : m_emissions.Evenements[index].Nom.trimmed();
    // A running message whose name is blank gives way to the default, just as when none is
    // running.
    return texte.isEmpty() ? Reglages.Defaut.trimmed() : texte;
}

void TMessagesPersonnalises::HorlogeMessagesTimer(qint64 maintenant)
{
    const QString texte = MessageDuMoment(maintenant);
    if (Reglages.Outil)
        EnvoyerMessageURL(texte, maintenant);
    emit MessageEnCours(texte);
    // The namespace is spelled out because the signal of the same name hides the free function
    // inside the class.
    emit ProchainMessage(ondi::ProchainMessage(m_emissions.PlanningEvenements, m_emissions.Evenements, maintenant));
}

bool TMessagesPersonnalises::EnvoyerMessageURL(const QString &texte, qint64 maintenant)
{
    // The interval test is strict: after a post started at 100, one at 110 is refused and one at
    // 111 may go.
    if (!URLMessageValide(Reglages.URL) || texte == DernierMessageEnvoye
        || maintenant - DernierEnvoiMessage <= kIntervalleMessages)
        return false;
    // Noted at the start and not on success, so a failing site is also tried at the interval's
    // pace.
    DernierEnvoiMessage = maintenant;
    return DemarrerThread(ThreadMessages, QPointer<TMessagesPersonnalises>(this), Reglages.URL.trimmed(),
                          texte.trimmed(), MotDePasseMessages.trimmed(), kDelaiLectureMessages)
        != nullptr;
}

void TMessagesPersonnalises::ChangerOutil(bool actif, qint64 maintenant)
{
    Reglages.Outil = actif;
    if (actif)
        return;
    // Must run before the remembered text is cleared: against an empty memory the empty text would
    // count as unchanged and not be posted.
    EnvoyerMessageURL(QString(), maintenant);
    DernierMessageEnvoye.clear();
}

void TMessagesPersonnalises::messageEnvoye(const QString &texte)
{
    // This is the trimmed text the worker posted, which matches the trimmed texts MessageDuMoment
    // returns for the next comparison.
    DernierMessageEnvoye = texte;
}

} // namespace ondi
