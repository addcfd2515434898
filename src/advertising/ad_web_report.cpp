#include "advertising/ad_web_report.h"

#include "advertising/ad_lists.h"

#include "foundation/checksums.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/http.h"
#include "foundation/lists.h"
#include "foundation/texts.h"
#include "foundation/urls.h"
#include "foundation/xml.h"
#include "foundation/xml_envelope.h"

#include <QPointer>

#include <exception>

namespace ondi {

namespace {

// The rows an incremental send carries besides the claimed ones: the
// planned spots and the coming breaks change until they air.
const QString kFiltreIncremental = QStringLiteral(" AND (transmis=0 OR auditeurs=-2 OR date>=?)");

// A text element exactly as stored: the writer escapes it, nothing else.
TXMLTag *ajouterTexte(TXMLDocument &d, TXMLTag *parent, const char *nom, const QString &texte)
{
    return d.AjouterBalise(parent, QString::fromLatin1(nom), texte);
}

} // namespace

// --- The document ---------------------------------------------------------------

int ConstruireDocumentAnnonceurs(TXMLDocument &d, qint64 maintenant, const QString &version)
{
    TXMLTag *racine = version.isEmpty() ? CreerEnveloppe(d) : CreerEnveloppe(d, version);
    if (!racine)
        return 0;
    AjouterTimestamp(d, racine, maintenant);
    int nombre = 0;
    Requete annonceurs(QStringLiteral("SELECT id, nom, login, passe, actif FROM pub_annonceurs ORDER BY id"));
    while (annonceurs.suivante()) {
        const qint64 idAnnonceur = annonceurs.entier(0);
        TXMLTag *advertiser = d.AjouterBalise(racine, QStringLiteral("advertiser"));
        advertiser->AjouterAttribut(QStringLiteral("id"), QString::number(idAnnonceur));
        ajouterTexte(d, advertiser, "name", annonceurs.texte(1));
        ajouterTexte(d, advertiser, "login", annonceurs.texte(2));
        ajouterTexte(d, advertiser, "passwd", CalculerMD5(DechiffrerPasseListe(annonceurs.texte(3))).toLower());
        AjouterElement(d, advertiser, "state", qAbs(annonceurs.entier(4)));
        ++nombre;

        Requete campagnes(QStringLiteral("SELECT id, nom, periode_debut, periode_fin, actif FROM pub_campagnes "
                                         "WHERE id_annonceur=? ORDER BY id"));
        campagnes.lier(1, idAnnonceur);
        while (campagnes.suivante()) {
            const qint64 idCampagne = campagnes.entier(0);
            TXMLTag *campaign = d.AjouterBalise(advertiser, QStringLiteral("campaign"));
            campaign->AjouterAttribut(QStringLiteral("id"), QString::number(idCampagne));
            ajouterTexte(d, campaign, "name", campagnes.texte(1));
            AjouterElement(d, campaign, "start", UnixLocaleVersUTC(campagnes.entier(2)));
            AjouterElement(d, campaign, "end", UnixLocaleVersUTC(campagnes.entier(3)));
            AjouterElement(d, campaign, "state", qAbs(campagnes.entier(4)));

            Requete diffusions(QStringLiteral("SELECT date, rang, auditeurs FROM pub_diffusions "
                                              "WHERE id_campagne=? AND transmis=-1 ORDER BY date ASC, rang ASC"));
            diffusions.lier(1, idCampagne);
            TXMLTag *playlist = nullptr;
            while (diffusions.suivante()) {
                if (!playlist)
                    playlist = d.AjouterBalise(campaign, QStringLiteral("playlist"));
                TXMLTag *entry = d.AjouterBalise(playlist, QStringLiteral("entry"));
                AjouterElement(d, entry, "timestamp", UnixLocaleVersUTC(diffusions.entier(0)));
                AjouterElement(d, entry, "position", diffusions.entier(1));
                AjouterElement(d, entry, "listeners", diffusions.entier(2));
            }
        }
    }
    MettreEnForme(racine);
    return nombre;
}

void MarquerDiffusionsEnvoi(bool complet, qint64 maintenant)
{
    Executer(QStringLiteral("UPDATE pub_diffusions SET transmis=0 WHERE transmis=-1"));
    const QString campagnes = QStringLiteral(" AND id_campagne IN (SELECT id AS id_campagne FROM pub_campagnes)");
    if (complet)
        Executer(QStringLiteral("UPDATE pub_diffusions SET transmis=-1 WHERE 1") + campagnes);
    else
        Executer(QStringLiteral("UPDATE pub_diffusions SET transmis=-1 WHERE 1") + kFiltreIncremental + campagnes,
                 {maintenant});
}

void ValiderDiffusionsEnvoyees()
{
    Executer(QStringLiteral("UPDATE pub_diffusions SET transmis=1 WHERE transmis=-1"));
}

TDocumentRapportWeb PreparerRapportPublicitesWeb(bool complet, qint64 maintenant, const QString &version)
{
    TDocumentRapportWeb resultat;
    TXMLDocument document;
    try {
        Transaction transaction;
        MarquerDiffusionsEnvoi(complet, maintenant);
        resultat.Annonceurs = ConstruireDocumentAnnonceurs(document, maintenant, version);
        if (!transaction.valider()) {
            // Nothing claimed: the rows stay due and the empty archive is
            // refused by the script.
            resultat.Annonceurs = 0;
            return resultat;
        }
    } catch (const std::exception &) {
        // Rolled back: nothing was claimed, nothing goes.
        resultat.Annonceurs = 0;
        return resultat;
    }
    if (!ArchiverDocumentXML(document, QStringLiteral("advertisers.xml"), resultat.Archive))
        resultat.Archive.clear();
    return resultat;
}

// --- The reply ------------------------------------------------------------------

namespace {

// A part of the reply as a whole decimal integer; 0 when it is anything else.
qint64 NombreReponse(const QString &partie)
{
    bool ok = false;
    const qint64 valeur = partie.trimmed().toLongLong(&ok, 10);
    return ok ? valeur : 0;
}

} // namespace

TBilanRapportWeb TraiterReponseRapportWeb(const QString &reponse, int annonceurs, const QString &url)
{
    TBilanRapportWeb bilan;
    const bool utilisable = reponse != QStringLiteral("*") && (!reponse.isEmpty() || annonceurs == 0);
    if (!utilisable) {
        bilan.Lignes << Texte(630) + u'.';
        bilan.Reussi = false;
        return bilan;
    }
    const QStringList parties = reponse.split(u'|', Qt::SkipEmptyParts);
    for (const QString &partie : parties) {
        const qint64 id = NombreReponse(partie);
        if (id >= 1) {
            try {
                Requete r(QStringLiteral("SELECT nom FROM pub_annonceurs WHERE id=?"));
                r.lier(1, id);
                if (r.suivante())
                    bilan.Lignes << Texte(629).replace(QStringLiteral("%s"), r.texte(0));
            } catch (const std::exception &) {
                // The name is only for the journal: the script stored the data.
            }
        } else if (id == -1) {
            bilan.Lignes << Texte(320) + u'.';
            bilan.Reussi = false;
        } else if (id == -2) {
            bilan.Lignes << Texte(628);
            bilan.Reussi = false;
        } else if (id == -3) {
            bilan.Lignes << Texte(151).replace(u'%', url);
            bilan.Reussi = false;
        } else {
            QString extrait = partie.left(512);
            extrait.remove(u'\n');
            extrait.replace(u'\r', u' ');
            bilan.Lignes << Texte(630) + QStringLiteral(" : ") + extrait;
            bilan.Reussi = false;
        }
    }
    return bilan;
}

// --- The advertiser editor ----------------------------------------------------------

bool LoginDejaUtilise(const QList<TAnnonceur> &annonceurs, int indexAffiche, const QString &login)
{
    const QString cherche = login.trimmed();
    if (cherche.isEmpty())
        return false;
    for (int i = 0; i < annonceurs.size(); ++i) {
        if (i == indexAffiche)
            continue;
        const QString autre = annonceurs.at(i).Login.trimmed();
        if (!autre.isEmpty() && autre.compare(cherche, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// --- The worker -----------------------------------------------------------------

TThreadRapportPubliciteEnvoi::TThreadRapportPubliciteEnvoi(TParametresRapportWeb parametres, QObject *parent)
    : TThreadTravail(parent)
    , m_parametres(std::move(parametres))
{
}

void TThreadRapportPubliciteEnvoi::Executer()
{
    const TParametresRapportWeb &p = m_parametres;
    const TDocumentRapportWeb document = PreparerRapportPublicitesWeb(p.Complet, p.Maintenant, p.Version);
    m_annonceurs = document.Annonceurs;

    QString reponse = QStringLiteral("*");
    if (!Termine()) {
        try {
            TIdMultiPartFormDataStreamEx formulaire;
            formulaire.AddFormField(QStringLiteral("key"), p.Cle);
            formulaire.AddFormField(QStringLiteral("complete"), p.Complet ? QStringLiteral("1") : QStringLiteral("0"));
            formulaire.AddFormFieldStream(QStringLiteral("advertisers"), QStringLiteral("advertisers.zip"),
                                          document.Archive, QStringLiteral("application/zip"));
            TIDHttp http;
            http.ReadTimeout = 5000;
            http.HandleRedirects = false;
            reponse = QString::fromUtf8(http.Post(p.URL.trimmed(), formulaire));
        } catch (const std::exception &) {
            reponse = QStringLiteral("*");
        }
    }
    m_reponse = reponse;

    bool reussi = true;
    m_enCours.storeRelease(0);
    if (p.Traiter) {
        const auto traiter = p.Traiter;
        const int annonceurs = m_annonceurs;
        Synchroniser([&] { reussi = traiter(reponse, annonceurs); });
    } else {
        reussi = TraiterReponseRapportWeb(reponse, m_annonceurs, p.URL.trimmed()).Reussi;
    }
    m_reussi.storeRelease(reussi ? 1 : 0);

    if (!Termine() && reussi)
        ValiderDiffusionsEnvoyees();
}

// --- The core on the main thread ------------------------------------------------------

TRapportPublicitesWeb::~TRapportPublicitesWeb()
{
    ArreterThread(ThreadRapportPubliciteEnvoi, true);
}

bool TRapportPublicitesWeb::AdresseValide() const
{
    return URLValide(URL.trimmed(), {QStringLiteral("http"), QStringLiteral("https")});
}

bool TRapportPublicitesWeb::EnvoiEnCours() const
{
    return ThreadRapportPubliciteEnvoi && ThreadRapportPubliciteEnvoi->EnvoiEnCours();
}

bool TRapportPublicitesWeb::EnvoiPossible() const
{
    return OutilActif && OutilActif() && !Cle.isEmpty() && AdresseValide() && !EnvoiEnCours();
}

bool TRapportPublicitesWeb::EnvoyerRapportPublicitesWeb(bool complet)
{
    if (!(OutilActif && OutilActif()) || !AdresseValide() || EnvoiEnCours())
        return false;

    TParametresRapportWeb p;
    p.URL = URL.trimmed();
    p.Complet = complet;
    p.Cle = Cle;
    p.Maintenant = Maintenant ? Maintenant() : MaintenantUnixLocale();
    p.Version = Version;
    // The core may be gone by the time a send it started reports.
    p.Traiter = [rapport = QPointer<TRapportPublicitesWeb>(this), url = p.URL](const QString &reponse, int annonceurs) {
        const TBilanRapportWeb bilan = TraiterReponseRapportWeb(reponse, annonceurs, url);
        if (rapport) {
            for (const QString &ligne : bilan.Lignes)
                emit rapport->AjouterJournal(ligne);
            emit rapport->EtatChange();
        }
        return bilan.Reussi;
    };
    const bool demarre = DemarrerThread(ThreadRapportPubliciteEnvoi, std::move(p)) != nullptr;
    emit EtatChange();
    return demarre;
}

} // namespace ondi
