#include "shell/main_clock.h"

#include "foundation/database.h"
#include "foundation/database_backup.h"
#include "foundation/database_copy_worker.h"
#include "foundation/dates.h"
#include "foundation/files.h"
#include "foundation/texts.h"
#include "shell/data_folder.h"

#include <QDir>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHorloge, "ondivelkaster.clock", QtInfoMsg)

namespace ondi {

namespace {

bool vrai(const std::function<bool()> &f)
{
    return f && f();
}

void appeler(const std::function<void()> &f)
{
    if (f)
        f();
}

constexpr qint64 kSecondesJour = 86400;
constexpr qint64 kMinutesEntreSauvegardes = 10;

} // namespace

// --- Long operations --------------------------------------------------------

int TOperationsLongues::OperationsLonguesEnCours() const
{
    int valeur = 0;
    if (vrai(EnregistrementEnCours))
        valeur += kOperationEnregistrement;
    if (vrai(EnvoiPodcastEnCours))
        valeur += kOperationPodcast;
    if (vrai(TelechargementEnCours))
        valeur += kOperationTelechargement;
    return valeur;
}

bool TOperationsLongues::PoserQuestionOperationLongues() const
{
    if (OperationsLonguesEnCours() <= 0 && !vrai(TestEnregistrementEnCours))
        return true;
    QString message = Texte(376);
    message.replace(u'|', u'\n');
    // Without a way to ask, nothing is interrupted behind the operator's back.
    return Confirmer && Confirmer(message);
}

void TOperationsLongues::ArreterOperationsLongues() const
{
    // What runs at this moment: an operation may have started or ended
    // while the caller's own questions were open.
    const int enCours = OperationsLonguesEnCours();
    if (enCours & kOperationEnregistrement)
        appeler(ArreterEnregistrement);
    if (enCours & kOperationPodcast)
        appeler(ArreterEnvoiPodcast);
    if (enCours & kOperationTelechargement)
        appeler(ArreterTelechargements);
    if (vrai(TestEnregistrementEnCours))
        appeler(ArreterTestEnregistrement);
}

QString OrdreImagesPlateau(int operations)
{
    if (operations <= 0)
        return QStringLiteral("0");
    if (operations == kOperationEnregistrement)
        return QStringLiteral("0,1");
    if (operations % 2 == 0)
        return QStringLiteral("0,2,4,5");
    return QStringLiteral("0,3,4,6");
}

QString NomCopieHebdomadaire(qint64 maintenant)
{
    return NomFichierDepuisModele(ModeleNomFichierDate(), false, QStringLiteral("db"),
                                  DateHeureDepuisUnixLocale(maintenant));
}

// --- The tick ---------------------------------------------------------------

void THorlogePrincipale::HorlogeTimer(qint64 maintenant)
{
    if (ExecuterCycleTitrage)
        ExecuterCycleTitrage(maintenant);

    const int operations = Operations.OperationsLonguesEnCours();
    animerPlateau(operations);
    clignoterEnregistrement(operations);
    executerCron();
    appeler(GererEcransPublicitaires);
    appeler(LancerCalculPublicites);

    // Local Unix time: the minute of the day is the remainder of the day.
    const qint64 secondeJour = maintenant - DebutJour(maintenant);
    const bool minuitPile = secondeJour < 60;
    demanderRecalculQuotidien(maintenant, minuitPile);
    if (archiverHebdomadaire(maintenant, minuitPile))
        return; // the backup saved the settings itself
    enregistrerSiDu(maintenant);
}

void THorlogePrincipale::animerPlateau(int operations)
{
    const QString ordre = OrdreImagesPlateau(operations);
    if (ordre != m_ordreImages) {
        m_ordreImages = ordre;
        emit DefinirOrdreImagesPlateau(ordre);
    }
    const int anime = operations > 0 ? 1 : 0;
    if (anime != m_anime) {
        m_anime = anime;
        emit DefinirAnimationPlateau(anime != 0);
    }
}

void THorlogePrincipale::clignoterEnregistrement(int operations)
{
    if (!(operations & kOperationEnregistrement)) {
        m_phaseEnregistrement = 0;
        emit MontrerIndicateursEnregistrement(false);
        return;
    }
    // The indicators show in phase 0 and hide in phase 1: a two-second blink
    // that starts visible.
    emit MontrerIndicateursEnregistrement(m_phaseEnregistrement == 0);
    m_phaseEnregistrement = 1 - m_phaseEnregistrement;
}

void THorlogePrincipale::executerCron()
{
    if (!vrai(CronActif)) {
        emit AfficherLabelAppel(QString());
        return;
    }
    const int periode = PeriodeCron ? PeriodeCron() : 0;
    if (m_compteurCron == periode || m_compteurCron == -1) {
        appeler(LancerAppelCron);
        m_compteurCron = 0;
    }
    // Only plain http addresses show the countdown; https ones are called
    // all the same.
    const QString url = UrlCron ? UrlCron().trimmed() : QString();
    QString texte;
    if (periode > 4 && url.left(7).compare(QLatin1String("http://"), Qt::CaseInsensitive) == 0)
        texte = Texte(106).replace(u'%', QString::number(periode - m_compteurCron));
    emit AfficherLabelAppel(texte);
    ++m_compteurCron;
}

void THorlogePrincipale::demanderRecalculQuotidien(qint64 maintenant, bool minuitPile)
{
    if (!minuitPile) {
        m_recalculDemande = false;
        return;
    }
    if (m_recalculDemande)
        return;
    const int jours = JoursRecalculPublicites ? JoursRecalculPublicites() : 0;
    if (DemanderRecalculPublicites)
        DemanderRecalculPublicites(DebutJour(maintenant + jours * kSecondesJour), -1, 127, 2);
    m_recalculDemande = true;
}

bool THorlogePrincipale::archiverHebdomadaire(qint64 maintenant, bool minuitPile)
{
    const QString dossier = DossierArchivage ? DossierArchivage().trimmed() : QString();
    if (!minuitPile || JourSemaine(maintenant) != 1 || !vrai(ArchivageActif) || dossier.isEmpty()) {
        m_archivageFait = false;
        return false;
    }
    if (m_archivageFait)
        return true;
    m_archivageFait = true;
    appeler(EnregistrerParametres);
    // Every failure is left alone: the copy is not tried again this minute
    // and the next chance is next Monday.
    if (!QDir().mkpath(dossier))
        return true;
    const QString destination = QDir(dossier).filePath(NomCopieHebdomadaire(maintenant));
    bool copie = false;
    if (CopierBase)
        copie = CopierBase(destination);
    else if (ConnexionBDD())
        // In a worker, so that the window and this clock go on while a large
        // file is copied; a failure there is logged by the copy.
        copie = DemarrerThread(ThreadCopieHebdomadaire, destination, false) != nullptr;
    else
        copie = CopierBaseDonnees(CheminBDD(), destination);
    if (!copie)
        qCWarning(lcHorloge).noquote() << "weekly database copy failed:" << destination;
    return true;
}

void THorlogePrincipale::enregistrerSiDu(qint64 maintenant)
{
    if (!EnregistrerParametres)
        return;
    const qint64 derniere = DerniereSauvegardeParametres ? DerniereSauvegardeParametres() : 0;
    // A failed save leaves the last save's moment as it was: the next try
    // waits a whole period from this one, not the next second.
    const auto du = [maintenant](qint64 depuis) { return qAbs(maintenant - depuis) / 60 >= kMinutesEntreSauvegardes; };
    if (du(derniere) && (m_derniereTentative == 0 || du(m_derniereTentative))) {
        m_derniereTentative = maintenant;
        EnregistrerParametres();
    }
}

} // namespace ondi
