/*
 * Asks the publisher's server for the current version and turns the answer into a blinking notice.
 * A tick of the slow timer builds the address, stops that timer and starts a worker; the worker
 * posts the form and hands the raw reply back through a callback. The reply is then parsed and
 * compared with the reference version, the notice is started or withdrawn, and the next check is
 * dated before the slow timer runs again. That stop and restart is what keeps exchanges from
 * overlapping. A second timer drives the blinking, using the notice text itself as its memory of
 * the current phase.
 */
#include "shell/version_exchange.h"

#include "foundation/dates.h"
#include "foundation/encodings.h"
#include "foundation/http.h"
#include "foundation/platform/program.h"
#include "foundation/strings.h"
#include "foundation/texts.h"
#include "foundation/versions.h"
#include "history/shared_upload.h"
#include "shell/window_title.h"

#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcMiseAJour, "ondivelkaster.shell.version", QtInfoMsg)

namespace ondi {

namespace {

// Counted in QChar units. Longer balloon texts are cut at these lengths without any mark.
constexpr int kLongueurTitreBulle = 63;
constexpr int kLongueurTexteBulle = 255;

} // namespace

// The second field of statm counts resident pages, so 2500 pages of 4096 bytes give 10240000
// bytes. A missing field comes out of value(1) as an empty array, which fails the conversion and
// leads to 0.
qint64 MemoireUtilisee()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> champs = statm.readLine(256).simplified().split(' ');
    bool ok = false;
    const qint64 pages = champs.value(1).toLongLong(&ok);
    const long taillePage = sysconf(_SC_PAGESIZE);
    if (!ok || pages < 0 || taillePage <= 0)
        return 0;
    return pages * qint64(taillePage);
}

// Works in integers, so no precision is lost. 1536 is 1 KiB and a remainder of 512: the quotient
// is odd and the result is 2. 2560 also leaves 512, but its quotient 2 is even and stays.
qint64 KioArrondis(qint64 octets)
{
    const qint64 quotient = octets / 1024;
    const qint64 reste = octets % 1024;
    if (reste > 512 || (reste == 512 && (quotient & 1) != 0))
        return quotient + 1;
    return quotient;
}

QString AdresseMiseAJour(const QString &hote)
{
    if (hote.trimmed().isEmpty())
        return {};
    return QStringLiteral("https://") + hote.trimmed() + QStringLiteral("/odk.php");
}

// A small INI reader: the section lines switch dansVersion on or off, and keys are taken while it
// is on. Unknown sections, unknown keys and lines without an equals sign are skipped, so the
// server may add some.
TReponseMiseAJour LireReponseMiseAJour(const QByteArray &corps)
{
    TReponseMiseAJour reponse;
    // The two-character break comes first in the alternation; otherwise each CRLF would count as
    // two breaks with an empty line between them.
    static const QRegularExpression finLigne(QStringLiteral("\r\n|\r|\n"));
    QStringList lignes = DecoderTexteFichier(corps).split(finLigne);
    // A final line break ends the last line; it does not start another.
    if (!lignes.isEmpty() && lignes.constLast().isEmpty())
        lignes.removeLast();
    // An empty body splits into one empty string, removed above, so Lue stays false. A body
    // holding just a line break still counts as read, with an empty version.
    reponse.Lue = !lignes.isEmpty();

    bool dansVersion = false;
    bool versionLue = false;
    bool executableLu = false;
    for (const QString &brute : std::as_const(lignes)) {
        const QString ligne = brute.trimmed();
        if (ligne.startsWith(u'[')) {
            const qsizetype fin = ligne.indexOf(u']');
            // For "[Version]" the bracket is at 8 and seven characters are taken. Without a
            // closing bracket, the length of -1 takes the rest of the line.
            const QString section = ligne.mid(1, fin < 0 ? -1 : fin - 1).trimmed();
            dansVersion = section.compare(QLatin1String("Version"), Qt::CaseInsensitive) == 0;
            continue;
        }
        // The first equals sign is the separator, so a link that contains others keeps them:
        // "Exécutable=x?a=b" gives "x?a=b". An index of 0 would mean an empty key.
        const qsizetype egal = ligne.indexOf(u'=');
        if (!dansVersion || egal <= 0)
            continue;
        const QString cle = ligne.left(egal).trimmed();
        const QString valeur = ligne.mid(egal + 1).trimmed();
        // The first of several same-named keys counts.
        if (!versionLue && cle.compare(QLatin1String("Version"), Qt::CaseInsensitive) == 0) {
            reponse.Version = valeur;
            // Set even when the value is empty: "Version=" followed by "Version=2" leaves the
            // version empty.
            versionLue = true;
        } else if (!executableLu && cle.compare(QStringLiteral("Exécutable"), Qt::CaseInsensitive) == 0) {
            reponse.Executable = valeur;
            executableLu = true;
        }
    }
    return reponse;
}

// --- The worker -----------------------------------------------------------------

TThreadMiseAJourInfos::TThreadMiseAJourInfos(const QString &adresse, const QString &nomRadio, const QString &version,
                                             std::function<void(const QByteArray &)> terminer)
    : m_adresse(adresse)
    , m_nomRadio(nomRadio)
    , m_version(version)
    , m_terminer(std::move(terminer))
{
}

// Runs in the worker. A failed request is logged and still reported, as an empty reply, because
// the schedule restarts its timer from that report.
void TThreadMiseAJourInfos::Executer()
{
    QByteArray reponse;
    try {
        TIdMultiPartFormDataStreamEx formulaire;
        formulaire.AddFormField(QStringLiteral("type"), QStringLiteral("odk"));
        formulaire.AddFormField(QStringLiteral("nom"), m_nomRadio);
        formulaire.AddFormField(QStringLiteral("version"), m_version);
        formulaire.AddFormField(QStringLiteral("ram"), QString::number(KioArrondis(MemoireUtilisee())));
        TIDHttp http;
        http.ReadTimeout = kDelaiLectureMiseAJourMs;
        http.HandleRedirects = true;
        http.RedirectMaximum = 2;
        // Announced or not, a longer reply is no version information.
        http.TailleMaximale = kTailleMaxReponseMiseAJour;
        http.DelaiMaximal = kDelaiRequeteCourteMs;
        reponse = http.Post(m_adresse, formulaire);
    } catch (const std::exception &erreur) {
        qCInfo(lcMiseAJour).noquote() << "version check failed:" << erreur.what();
        reponse.clear();
    }
    // A stopped worker leaves silently, so nothing restarts the slow timer after Arreter.
    if (Termine() || !m_terminer)
        return;
    const auto terminer = m_terminer;
    // The lambda refers to locals of this method, so the call has to be over before the method
    // returns.
    Synchroniser([&] { terminer(reponse); });
}

// --- The schedule and the notice ---------------------------------------------------

TMiseAJourInfos::TMiseAJourInfos()
    : Hote(HoteServeurEditeur())
{
    // Neither timer runs yet. The slow one waits for Demarrer, which leaves room to set the
    // callbacks first.
    HorlogeMisesAJour.setObjectName(QStringLiteral("HorlogeMisesAJour"));
    HorlogeMisesAJour.setInterval(kIntervalleMisesAJourMs);
    HorlogeClignoteMiseAJour.setObjectName(QStringLiteral("HorlogeClignoteMiseAJour"));
    HorlogeClignoteMiseAJour.setInterval(kIntervalleClignoteMiseAJourMs);
    connect(&HorlogeMisesAJour, &QTimer::timeout, this, &TMiseAJourInfos::HorlogeMisesAJourTimer);
    connect(&HorlogeClignoteMiseAJour, &QTimer::timeout, this, &TMiseAJourInfos::HorlogeClignoteMiseAJourTimer);
}

// Stops the worker while the timers and its slot still exist; members are destroyed right after
// this body.
TMiseAJourInfos::~TMiseAJourInfos()
{
    Arreter();
}

// The Maintenant callback, when set, replaces the system clock, and ProchaineVerification must be
// in the same time scale.
qint64 TMiseAJourInfos::maintenant() const
{
    return Maintenant ? Maintenant() : MaintenantUnixLocale();
}

QString TMiseAJourInfos::titre() const
{
    return TitreFenetre(0, NomRadio ? NomRadio() : QString());
}

// The first tick comes a full interval later, and with ProchaineVerification at 0 it asks at once.
void TMiseAJourInfos::Demarrer()
{
    HorlogeMisesAJour.start();
}

// The timers go first, so that no tick can start another worker while the current one is being
// stopped.
void TMiseAJourInfos::Arreter()
{
    HorlogeMisesAJour.stop();
    HorlogeClignoteMiseAJour.stop();
    ArreterThread(ThreadMiseAJourInfos, true);
}

void TMiseAJourInfos::HorlogeMisesAJourTimer()
{
    const QString adresse = AdresseMiseAJour(Hote);
    if (adresse.isEmpty()) {
        if (!m_sansServeurSignale)
            qCInfo(lcMiseAJour) << "no publisher's server is set: the program does not ask for new versions";
        m_sansServeurSignale = true;
        HorlogeMisesAJour.stop();
        return;
    }
    // A tick at the exact second still waits; the check needs a moment strictly past the date.
    if (ProchaineVerification >= maintenant())
        return;
    // If the worker does not start, the 0 makes the next tick try again.
    ProchaineVerification = 0;
    // The core may be gone by the time an exchange it started reports.
    auto terminer = [mise = QPointer<TMiseAJourInfos>(this)](const QByteArray &reponse) {
        if (mise)
            mise->TraiterReponseMiseAJour(reponse);
    };
    // From here the timer stays off until TraiterReponseMiseAJour restarts it, or the line below
    // does when no worker could start.
    HorlogeMisesAJour.stop();
    if (!DemarrerThread(ThreadMiseAJourInfos, adresse, NomRadio ? NomRadio() : QString(), VersionProgramme(4),
                        std::move(terminer)))
        HorlogeMisesAJour.start();
}

// An unread reply leaves a notice already blinking as it is and just sets the short delay. A reply
// that was read but names an invalid or no newer version withdraws the notice.
void TMiseAJourInfos::TraiterReponseMiseAJour(const QByteArray &corps)
{
    const TReponseMiseAJour reponse = LireReponseMiseAJour(corps);
    qint64 delai = kDelaiApresEchecMiseAJour;
    if (reponse.Lue) {
        TVersion version;
        version.Texte = reponse.Version;
        const bool valide = AnalyserVersion(version);
        if (valide && VersionPlusRecente(version, VersionReference)) {
            NouvelleVersion = reponse.Version;
            LienNouvelleVersion = reponse.Executable;
            // Starting a running QTimer begins its interval anew, which would disturb the blinking
            // when a later check finds the same version.
            if (!HorlogeClignoteMiseAJour.isActive())
                HorlogeClignoteMiseAJour.start();
            // Without a FenetreVisible callback the window counts as hidden and the balloon is
            // shown.
            if (!FenetreVisible || !FenetreVisible())
                emit Bulle((QLatin1String(kNomProduit) + u' ' + NouvelleVersion).left(kLongueurTitreBulle),
                           Texte(119).left(kLongueurTexteBulle));
        } else {
            const bool clignotait = HorlogeClignoteMiseAJour.isActive();
            HorlogeClignoteMiseAJour.stop();
            afficherNotice(false, QString());
            // The blink may have left the caption empty.
            if (clignotait)
                emit TitreChange(titre());
        }
        if (valide)
            delai = kDelaiApresVersionValide;
    }
    // Counted from the end of the exchange: at 100000, a valid version gives 136000 and any other
    // outcome 103600.
    ProchaineVerification = maintenant() + delai;
    HorlogeMisesAJour.start();
}

// Each tick flips the phase. An empty or whitespace-only text means "off", so the first tick after
// the start shows the notice and the caption.
void TMiseAJourInfos::HorlogeClignoteMiseAJourTimer()
{
    if (!m_texteNotice.trimmed().isEmpty()) {
        // The "on" phase ends: the notice keeps its height but shows nothing.
        emit TitreChange(QString());
        afficherNotice(true, QString(m_texteNotice.count(u'\n'), u'\n'));
    } else {
        emit TitreChange(titre());
        // Each bar in the text becomes a line break. With one bar the notice has two lines, and
        // the "off" phase above then holds one break, which trims to nothing and brings the text
        // back.
        afficherNotice(true, RemplacerTout(QStringLiteral("%"), NouvelleVersion, Texte(118)).replace(u'|', u'\n'));
    }
}

void TMiseAJourInfos::LabelMiseAJourClick()
{
    // Strict parsing refuses a malformed address where the tolerant mode would repair it. The link
    // comes from the reply as received, so it is checked here, before OuvrirLien gets it.
    const QUrl url(LienNouvelleVersion, QUrl::StrictMode);
    const QString schema = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (schema != QLatin1String("http") && schema != QLatin1String("https"))) {
        qCInfo(lcMiseAJour).noquote() << "download link not opened (not an http or https address):"
                                      << LienNouvelleVersion.left(200);
        return;
    }
    if (OuvrirLien)
        OuvrirLien(LienNouvelleVersion);
}

// Both fields are set before the signal, so a slot that reads NoticeVisible or TexteNotice gets
// the new state.
void TMiseAJourInfos::afficherNotice(bool visible, const QString &texte)
{
    m_noticeVisible = visible;
    m_texteNotice = texte;
    emit NoticeChangee(visible, texte);
}

} // namespace ondi
