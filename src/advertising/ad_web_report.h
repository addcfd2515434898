// The advertisers' web report: the advertisers, their campaigns and their
// aired and planned spots go, zipped as "advertisers.xml", to the companion
// script "phppublicites.php" on the station's web server, where each
// advertiser logs in to follow his campaigns.
//
// A spot row's `transmis` goes 0 (due) -> -1 (in the send under way) -> 1
// (sent). The rows are claimed at -1 and read back in one short transaction,
// so the document holds exactly the claimed rows; it is built and zipped
// after the commit, so a year of spots keeps the shared connection for the
// reading only. Only the claimed rows are set to 1 once the script has
// accepted them. The listener stamp puts a break's rows back to 0 while a
// send runs: they then stay due.
#pragma once

#include <functional>

#include <QAtomicInt>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "foundation/script_request.h"
#include "foundation/workers.h"

namespace ondi {

struct TAnnonceur;
class TXMLDocument;

// --- The document ---------------------------------------------------------------

// What one send carries, as read from the database: every advertiser with
// his campaigns and, in each, the rows at -1 (self-promotions belong to no
// advertiser and are never sent).
struct TEntreeRapportWeb
{
    qint64 Date = 0; // local Unix seconds
    qint64 Rang = 0;
    qint64 Auditeurs = 0;
};
struct TCampagneRapportWeb
{
    qint64 Id = 0;
    QString Nom;
    qint64 Debut = 0, Fin = 0; // local Unix seconds
    qint64 Actif = 0;
    QList<TEntreeRapportWeb> Diffusions; // by date, then rank
};
struct TAnnonceurRapportWeb
{
    qint64 Id = 0;
    QString Nom, Login;
    QString Passe; // as stored, enciphered
    qint64 Actif = 0;
    QList<TCampagneRapportWeb> Campagnes;
};
using TDonneesRapportWeb = QList<TAnnonceurRapportWeb>;

// Reads the advertisers, their campaigns and the rows at -1. Throws on a
// database error.
TDonneesRapportWeb LireDonneesRapportWeb();

// Puts each campaign's rows in air order: by date, then rank.
void OrdonnerDiffusions(TDonneesRapportWeb &donnees);

// Builds "advertisers.xml" in document (which must be empty) from donnees,
// without the database. An empty version: the program's own. Returns the
// number of advertisers written.
int ConstruireDocumentAnnonceurs(TXMLDocument &document, const TDonneesRapportWeb &donnees, qint64 maintenant,
                                 const QString &version = {});

// Claims the rows of this send at -1, after putting back to 0 the rows an
// earlier failed send left at -1: every row of a campaign with a complete
// send; else the due rows and those from maintenant on. A planned spot whose
// break has passed unplaced goes once, like an aired one, and again only
// when its row changes. Throws on a database error.
void MarquerDiffusionsEnvoi(bool complet, qint64 maintenant);

// The rows of this send claimed and read, in one transaction. False when
// the transaction failed: nothing is then claimed.
bool ReclamerDonneesRapportWeb(bool complet, qint64 maintenant, TDonneesRapportWeb &donnees);

// The claimed rows the script accepted become sent.
void ValiderDiffusionsEnvoyees();

// The zipped document of one send: the rows claimed and read, then the
// document built and zipped outside the transaction. The archive is empty
// when it cannot be built (the post goes on all the same, the script then
// refuses it).
struct TDocumentRapportWeb
{
    QByteArray Archive;
    int Annonceurs = 0;
};
TDocumentRapportWeb PreparerRapportPublicitesWeb(bool complet, qint64 maintenant, const QString &version = {});

// --- The reply ------------------------------------------------------------------

// The script's reply, read on the main thread: the journal lines it gives
// and whether the send went through. reponse is "*" when no reply came.
struct TBilanRapportWeb
{
    QStringList Lignes;
    bool Reussi = true;
};
TBilanRapportWeb TraiterReponseRapportWeb(const QString &reponse, int annonceurs, const QString &url);

// --- The advertiser editor ----------------------------------------------------------

// The login is taken when an advertiser other than the one at indexAffiche
// has a non-empty login equal to it, both trimmed, letter case ignored. The
// web script opens neither account of a shared login; the program only warns.
bool LoginDejaUtilise(const QList<TAnnonceur> &annonceurs, int indexAffiche, const QString &login);

// --- The companion script ----------------------------------------------------------

// What the script viewer shows for "phppublicites.php": the lower-case MD5
// of the key as typed in place of "***", and fuseau (a zone name such as
// "Europe/Paris") in the script's zone setting, both as the contents of PHP
// string literals. The program sends UTC; the script shows the pages at
// the station's hour with it, whatever the web server's own zone.
TDemandeScript DemandeScriptPublicites(const QString &cle, const QString &url, const QString &fuseau);
// The zone the station's clock runs in: the system's.
QString FuseauStation();

// --- The worker -----------------------------------------------------------------

struct TParametresRapportWeb
{
    QString URL; // trimmed when posted
    bool Complet = false;
    QString Cle;           // as typed
    qint64 Maintenant = 0; // local Unix seconds: the incremental filter's bound and the timestamp
    QString Version;       // empty: the program's own
    // Runs in the worker's synchronous call, on the main thread, with the
    // reply; returns whether the send went through.
    std::function<bool(const QString &reponse, int annonceurs)> Traiter;
};

class TThreadRapportPubliciteEnvoi final : public TThreadTravail
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TThreadRapportPubliciteEnvoi)

public:
    explicit TThreadRapportPubliciteEnvoi(TParametresRapportWeb parametres, QObject *parent = nullptr);

    // True from creation until the reply has been handled.
    bool EnvoiEnCours() const { return m_enCours.loadAcquire() != 0; }
    // Read once the worker has ended.
    QString ReponseRapportWeb() const { return m_reponse; }
    bool EnvoiReussi() const { return m_reussi.loadAcquire() != 0; }
    int Annonceurs() const { return m_annonceurs; }
    const TParametresRapportWeb &Parametres() const { return m_parametres; }

protected:
    void Executer() override;

private:
    TParametresRapportWeb m_parametres;
    QString m_reponse = QStringLiteral("*");
    int m_annonceurs = 0;
    QAtomicInt m_enCours{1};
    QAtomicInt m_reussi{1};
};

// --- The core on the main thread ------------------------------------------------------

class TRapportPublicitesWeb final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TRapportPublicitesWeb)

public:
    TRapportPublicitesWeb() = default;
    ~TRapportPublicitesWeb() override;

    QString URL;     // "Publicités Accès Web URL", as typed
    QString Cle;     // "Publicités Accès Web Clé", deciphered, as typed
    QString Version; // empty: the program's own

    std::function<bool()> OutilActif;   // Pub_Outil (off when empty)
    std::function<qint64()> Maintenant; // local Unix seconds (now when empty)

    EmplacementThread<TThreadRapportPubliciteEnvoi> ThreadRapportPubliciteEnvoi;

    // A valid http or https URL (the test button's state).
    bool AdresseValide() const;
    bool EnvoiEnCours() const;
    // "Forcer màj" and "Tout renvoyer" are enabled.
    bool EnvoiPossible() const;

    // Starts a send unless the tool is off, the URL invalid or a send runs
    // (the rows then stay due for the next one). True when a send started.
    bool EnvoyerRapportPublicitesWeb(bool complet);

signals:
    // A journal line for Publicites_AccesWeb_Journal.
    void AjouterJournal(const QString &ligne);
    // A send started or ended: the buttons follow.
    void EtatChange();
};

} // namespace ondi
