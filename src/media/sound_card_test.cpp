// The 10-second sound-card test of the recording scheduler
// (TEnregistrementsEmissions, recording_scheduler.h): a recording into a free
// name on the desktop, its countdown, and the report on what the file holds.
#include "media/recording_scheduler.h"

#include "foundation/dates.h"
#include "foundation/texts.h"
#include "media/recording_private.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace ondi {

using enregistrement_detail::Remplir;

namespace {

constexpr int kDureeTestSecondes = 10;

} // namespace

QString TEnregistrementsEmissions::FichierTest(const QString &dossier) const
{
    return NomFichierLibre(QDir(dossier).filePath(NomExecutable + QStringLiteral(".mp3")), FichierExiste);
}

// Replaces whatever test is in the slot: the countdown and the slot are cleared first, then a
// recorder is made, stored and started. p is taken by value because its file and its Silencieux
// flag are overwritten for the test. When Fabrique gives no recorder, the start is refused or an
// exception is thrown, the slot is left released.
void TEnregistrementsEmissions::TesterSource(TParametresEnregistrement p)
{
    // Stopped first: ticks left from the previous countdown would count down, and in the end
    // close, the new test.
    m_horlogeTest.stop();
    liberer(ThreadTestEnregistrement);
    try {
        p.Fichier = FichierTest(DossierBureau ? DossierBureau() : QDir::homePath());
        p.Silencieux = false;
        TDemandeEnregistrement d;
        d.Parametres = p;
        // Called by the worker, perhaps late: only the test now in the slot counts.
        auto *attendu = &ThreadTestEnregistrement;
        // The callback has to be in the demand before the recorder exists, so it holds this shared
        // cell, filled once Fabrique has returned. While the cell is null, or when the slot holds
        // another recorder, the callback does nothing.
        std::shared_ptr<TEnregistreur *> jeton = std::make_shared<TEnregistreur *>(nullptr);
        d.DebuterTestCarteSon = [this, attendu, jeton] {
            if (*jeton && attendu->Travail.get() == *jeton)
                DebuterTestCarteSon();
        };
        std::unique_ptr<TEnregistreur> travail = Fabrique ? Fabrique(d) : nullptr;
        if (!travail)
            return;
        *jeton = travail.get();
        // In the slot before Demarrer, since the callback compares its recorder with the one found
        // there. The demand is kept beside it for terminerTest.
        ThreadTestEnregistrement.Travail = std::move(travail);
        ThreadTestEnregistrement.Demande = d;
        if (!ThreadTestEnregistrement.Travail->Demarrer())
            liberer(ThreadTestEnregistrement);
    } catch (const std::exception &e) {
        qCWarning(lcEnregistrement).noquote() << "sound-card test not started:" << e.what();
        liberer(ThreadTestEnregistrement);
    }
}

void TEnregistrementsEmissions::DebuterTestCarteSon()
{
    // The first tick is made by hand below, so 10 shows at once. The signals then carry 10, 9 and
    // so on to 0, and terminerTest runs on the tick that shows 0, the tenth of the timer.
    m_compteTest = kDureeTestSecondes;
    m_horlogeTest.start();
    emit TestCarteSonDebute();
    HorlogeTestCarteSonTimer();
}

void TEnregistrementsEmissions::HorlogeTestCarteSonTimer()
{
    const int montre = m_compteTest;
    emit CompteARebours(montre);
    --m_compteTest;
    if (montre <= 0)
        terminerTest();
}

void TEnregistrementsEmissions::terminerTest()
{
    m_horlogeTest.stop();
    // A copy, so the requested values stay usable after the slot is released further down.
    const TParametresEnregistrement demande = ThreadTestEnregistrement.Demande.Parametres;
    const QString fichier = demande.Fichier;
    if (ThreadTestEnregistrement) {
        try {
            // The capture ends before the file is looked at; a failure here is logged and the
            // report still follows.
            ThreadTestEnregistrement.Travail->ArreterCapture();
        } catch (const std::exception &e) {
            qCWarning(lcEnregistrement).noquote() << "test capture stop failed:" << e.what();
        }
    }
    const bool present = !fichier.isEmpty() && FichierExiste(fichier);
    QString differences;
    if (present) {
        try {
            const QDateTime maintenant = DateHeureDepuisUnixLocale(Maintenant());
            if (EcrireTag)
                EcrireTag(fichier,
                          {{0, NomRadio ? NomRadio() : QString()}, {1, QString::number(maintenant.date().year())}});
            const TInfosFichierAudio infos = InfosFichier ? InfosFichier(fichier) : TInfosFichierAudio{};
            // The captions as translated; joined, never used as a format.
            if (infos.Echantillonnage != demande.Echantillonnage)
                differences += QStringLiteral("- ") + Texte(kTexteFrequence) + u' '
                    + QString::number(infos.Echantillonnage) + QStringLiteral(" Hz\n");
            // The caption tells what the file holds, not what was asked: one channel gives the
            // mono text, another count the stereo one.
            if (infos.Canaux != demande.Canaux)
                differences += QStringLiteral("- ") + Texte(infos.Canaux == 1 ? kTexteMono : kTexteStereo) + u'\n';
            if (infos.Bitrate != demande.Bitrate)
                differences += QStringLiteral("- ") + Texte(kTexteBitrate) + u' ' + QString::number(infos.Bitrate)
                    + QStringLiteral(" kbits/s\n");
        } catch (const std::exception &e) {
            qCWarning(lcEnregistrement).noquote() << "test file not checked:" << e.what();
        }
    }
    // Released and announced before the message, so the test is already over while the operator
    // reads the report.
    liberer(ThreadTestEnregistrement);
    emit TestCarteSonTermine();

    if (!Message)
        return;
    if (!present) {
        Message(kMessageErreur, Texte(337));
        return;
    }
    const QString nom = QFileInfo(fichier).fileName();
    bool ouvrir;
    if (differences.isEmpty()) {
        ouvrir = Message(kMessageConfirmation, Remplir(335, nom));
    } else {
        QString texte = Texte(336);
        // The lines first: a file name may hold a "$", the lines never a "%".
        texte.replace(u'$', differences);
        texte.replace(u'%', nom);
        ouvrir = Message(kMessageAvertissement, texte);
    }
    if (ouvrir)
        emit OuvrirFichier(fichier);
}

} // namespace ondi
