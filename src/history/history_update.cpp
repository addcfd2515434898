#include "history/history_update.h"

#include "foundation/configuration.h"
#include "foundation/dates.h"
#include "foundation/encodings.h"
#include "foundation/files.h"
#include "foundation/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

namespace ondi {

namespace {

// What the journal says when the history stops being written, and when it
// is written again.
constexpr int kTexteEnregistrementEnEchec = 1041;
constexpr int kTexteEnregistrementRetabli = 1042;

} // namespace

TClesConfiguration ClesConfigurationHistorique(TReglagesHistorique &r)
{
    TClesConfiguration cles;
    cles.push_back(CleBooleenne(QStringLiteral("Historique ignorer"), r.IgnorerMiseAJourEmission, false));
    {
        const QString cle = QStringLiteral("Playlist historique archivage dossier");
        cles.push_back({cle,
                        [cle, &r] {
                            const QString documents = QStandardPaths::writableLocation(
                                QStandardPaths::DocumentsLocation);
                            r.ArchivageRepertoire = DossierArchivageUtilisable(LireConfiguration(cle, documents));
                        },
                        [cle, &r] { EcrireConfiguration(cle, r.ArchivageRepertoire); }});
    }
    cles.push_back(CleEntiere(QStringLiteral("Playlist historique archivage fréquence"), r.ArchivageFrequence,
                              kArchivageJamais, kArchivageJamais, kArchivageMois));
    cles.push_back(CleTexte(QStringLiteral("Playlist colonnes"), r.DispositionPlaylist));
    cles.push_back(CleBooleenne(QStringLiteral("Playlist Infobulles"), r.InfobullesPlaylist, true));
    cles.push_back(CleBooleenne(QStringLiteral("Playlist avertissement"), r.IgnorerAvertissementPlaylist, false));
    cles.push_back(CleEntiere(QStringLiteral("Historique minutes"), r.MinutesPublication, 5, 1, 600));
    cles.push_back(CleBooleenne(QStringLiteral("Historique option fichier"), r.OptionFichierPublication, false));
    cles.push_back(CleTexte(QStringLiteral("Historique fichier"), r.FichierPublication));
    cles.push_back(CleBooleenne(QStringLiteral("Historique option URL"), r.OptionURLPublication, false));
    cles.push_back(CleTexte(QStringLiteral("Historique URL"), r.URLPublication));
    cles.push_back(CleBooleenne(QStringLiteral("Historique affichage"), r.AffichageAujourdhui, true));
    {
        const QString cle = QStringLiteral("Historique affichage jour");
        cles.push_back({cle,
                        [cle, &r] {
                            const qint64 aujourdhui = DebutJour(MaintenantUnixLocale());
                            bool ok = false;
                            const qint64 jour = LireConfiguration(cle).trimmed().toLongLong(&ok);
                            r.AffichageJour = ok && jour > 0 ? jour : aujourdhui;
                        },
                        [cle, &r] { EcrireConfiguration(cle, QString::number(r.AffichageJour)); }});
    }
    cles.push_back(CleEntiere(QStringLiteral("Historique jours"), r.JoursHistorique, 1, 1, 7));
    for (int i = 0; i < 3; ++i)
        cles.push_back(
            CleEntiere(QStringLiteral("Historique colonne %1").arg(i + 1), r.ColonnesHistorique[i], 0, 0, 100000));
    for (TCleConfiguration &cle : ClesConfigurationImportExport(r.ImportExport))
        cles.push_back(std::move(cle));
    return cles;
}

QDate DateReferenceArchive(int frequence, const QDate &jour)
{
    if (!jour.isValid())
        return {};
    switch (frequence) {
    case kArchivageJour:
        return jour;
    case kArchivageSemaine:
        return jour.addDays(1 - jour.dayOfWeek());
    case kArchivageMois:
        return QDate(jour.year(), jour.month(), 1);
    default:
        return {};
    }
}

QString NomFichierArchiveHistorique(int frequence, qint64 date)
{
    const QDate reference = DateReferenceArchive(frequence, DateHeureDepuisUnixLocale(date).date());
    if (!reference.isValid())
        return {};
    return NomFichierDepuisModele(ModeleNomFichierDate(), false, QStringLiteral("log"),
                                  QDateTime(reference, QTime(0, 0)));
}

QByteArray LigneArchiveHistorique(const TNouveauTitre &titre)
{
    const QString ligne = QString::number(titre.Date) + u'\t'
        + FormaterDate(QStringLiteral("- hh:mm:ss"), false, false, DateHeureDepuisUnixLocale(titre.Date)) + u'\t'
        + titre.Artiste + u'\t' + titre.Titre + QStringLiteral("\r\n");
    return VersAnsi(ligne);
}

bool EcrireLigneArchiveHistorique(const TReglagesHistorique &reglages, const TNouveauTitre &titre)
{
    if (reglages.ArchivageFrequence == kArchivageJamais || titre.Id <= 0)
        return false;
    if (reglages.ArchivageRepertoire.isEmpty() || !QFileInfo(reglages.ArchivageRepertoire).isDir())
        return false;
    const QString nom = NomFichierArchiveHistorique(reglages.ArchivageFrequence, titre.Date);
    if (nom.isEmpty())
        return false;
    QFile fichier(QDir(reglages.ArchivageRepertoire).filePath(nom));
    if (!fichier.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray ligne = LigneArchiveHistorique(titre);
    return fichier.write(ligne) == ligne.size() && fichier.flush();
}

// --- The worker --------------------------------------------------------------

TThreadMiseAJourHistorique::TThreadMiseAJourHistorique(const TDecoupeTitre &titre, bool inconnu, qint64 date,
                                                       int auditeurs, Terminer terminer)
    : m_titre(titre)
    , m_inconnu(inconnu)
    , m_date(date)
    , m_auditeurs(auditeurs)
    , m_terminer(std::move(terminer))
{
}

void TThreadMiseAJourHistorique::Executer()
{
    // A title change seen is a title change kept: while another program
    // holds the database's write lock the record is tried again (the changes
    // after it wait their turn), until it is through or the run ends.
    TInfoMiseAJourHistorique info;
    bool titreCree = false;
    for (;;) {
        // The end of the run still gets one try after its stop request.
        const bool dernier = Termine();
        const bool complet = EnregistrerTitreDiffuse(m_titre, m_auditeurs, m_date, info, m_inconnu);
        // A title created by an earlier try is found by the next one.
        titreCree = titreCree || info.TitreCree;
        if (complet || dernier)
            break;
        QThread::msleep(kPauseBaseVerrouilleeMs);
    }
    info.TitreCree = titreCree;
    if ((info.TitreCree || info.DiffusionAjoutee || info.Echec) && m_terminer)
        Synchroniser([this, &info] { m_terminer(info); });
}

// --- The update --------------------------------------------------------------

qint64 TMiseAJourHistorique::maintenant() const
{
    return Maintenant ? Maintenant() : MaintenantUnixLocale();
}

void TMiseAJourHistorique::MettreAJourHistorique(const QString &Titre, bool Immediat)
{
    const qint64 date = maintenant();
    const std::optional<QString> texte = DeciderMiseAJourHistorique(Titre, date, DerniereMiseAJourHistorique);
    if (!texte)
        return;
    const TDecoupeTitre decoupe = DecouperArtisteTitre(FiltrerTitre ? FiltrerTitre(*texte) : *texte);
    if (ImportHistoriqueEnCours)
        return;

    const int auditeurs = TotalAuditeurs ? TotalAuditeurs() : -1;
    bool inconnu = decoupe.Titre.isEmpty();
    if (!inconnu && Reglages.IgnorerMiseAJourEmission && IndexEmissionEnCours)
        inconnu = IndexEmissionEnCours() >= 0;

    if (Immediat) {
        // Records never overlap and keep the order of the title changes.
        terminerEnregistrements();
        TInfoMiseAJourHistorique info;
        EnregistrerTitreDiffuse(decoupe, auditeurs, date, info, inconnu);
        TerminerMiseAJourHistorique(info);
        return;
    }
    m_enAttente.push_back({decoupe, inconnu, date, auditeurs});
    lancerEnregistrement();
}

void TMiseAJourHistorique::terminerEnregistrements()
{
    ArreterThread(ThreadMiseAJourHistorique, true);
    while (!m_enAttente.empty()) {
        const TEnregistrementEnAttente suivant = m_enAttente.front();
        m_enAttente.pop_front();
        TInfoMiseAJourHistorique info;
        EnregistrerTitreDiffuse(suivant.Titre, suivant.Auditeurs, suivant.Date, info, suivant.Inconnu);
        TerminerMiseAJourHistorique(info);
    }
}

void TMiseAJourHistorique::MarquerFin()
{
    // The changes seen before the end are kept even when the marker itself
    // is dropped (by the 60-second rule or an import).
    terminerEnregistrements();
    MettreAJourHistorique(MarqueurHistorique(), true);
}

void TMiseAJourHistorique::lancerEnregistrement()
{
    // The slot counts a worker as busy until its thread has ended, and one
    // waiting for its start as well: records never overlap.
    while (!ThreadMiseAJourHistorique.Occupe() && !m_enAttente.empty()) {
        const TEnregistrementEnAttente suivant = m_enAttente.front();
        m_enAttente.pop_front();
        auto *travail = DemarrerThread(
            ThreadMiseAJourHistorique, suivant.Titre, suivant.Inconnu, suivant.Date, suivant.Auditeurs,
            [this](const TInfoMiseAJourHistorique &info) { TerminerMiseAJourHistorique(info); });
        // A worker that cannot be created records nothing; the next change
        // gets its turn.
        if (!travail)
            continue;
        connect(travail, &QThread::finished, this, &TMiseAJourHistorique::lancerEnregistrement, Qt::QueuedConnection);
        // Ended before the connection was made: its signal is gone.
        if (travail->isFinished())
            QMetaObject::invokeMethod(this, &TMiseAJourHistorique::lancerEnregistrement, Qt::QueuedConnection);
    }
}

void TMiseAJourHistorique::TerminerMiseAJourHistorique(const TInfoMiseAJourHistorique &Info)
{
    // A full disk fails every record from then on: the operator hears of it
    // once, and once more when a row is written again, not at each title.
    const bool ecrit = Info.TitreCree || Info.DiffusionAjoutee;
    if (Info.Echec && !m_enregistrementEnEchec) {
        m_enregistrementEnEchec = true;
        emit Journal(Texte(kTexteEnregistrementEnEchec));
    } else if (!Info.Echec && ecrit && m_enregistrementEnEchec) {
        m_enregistrementEnEchec = false;
        emit Journal(Texte(kTexteEnregistrementRetabli));
    }
    EcrireLigneArchiveHistorique(Reglages, Info.Titre);
    if (Info.TitreCree) {
        NouveauTitre = Info.Titre;
        emit TitreAjoute(NouveauTitre);
    }
    if (Info.DiffusionAjoutee)
        emit DiffusionAjoutee();
}

} // namespace ondi
