/*
 * Ties the counters window to the run, takes those ties off again, and builds the ISRC window.
 * RelierFicheCompteurs and DelierFicheCompteurs mirror each other: the connections and hooks made
 * by the first are undone by the second, so a new link needs its counterpart there. The lambdas
 * hold the run by reference and must not be called once it is gone.
 */
#include "shell/ui/side_windows.h"

#include <QPointer>

#include "advertising/ad_break_driver.h"
#include "foundation/ui/dialogs.h"
#include "history/intro_counters.h"
#include "history/ui/counters_window.h"
#include "history/ui/intro_timing_page.h"
#include "history/ui/isrc_window.h"
#include "shell/main_clock.h"
#include "shell/program_core.h"
#include "shell/shutdown.h"
#include "shell/ui/window_frame.h"

namespace ondi::shell {

void RelierFicheCompteurs(TProgramme &programme, QWidget &fenetre, TFicheCompteurs &compteurs)
{
    TEcransPublicitaires &ecrans = programme.EcransPublicitaires();
    ecrans.FenetreCompteursPresente = [] { return true; };
    // Reads the option at each call, so a change of setting counts without wiring again.
    ecrans.MontrerPublicites = [&programme] { return programme.Compteurs().Reglages.Publicites; };
    QObject::connect(&ecrans, &TEcransPublicitaires::BullePublicites, &compteurs,
                     &TFicheCompteurs::DefinirBullePublicites);
    QObject::connect(&ecrans, &TEcransPublicitaires::AfficherIconePublicites, &compteurs,
                     &TFicheCompteurs::AfficherIconePublicites);
    // In step with the recording indicator of the main window.
    QObject::connect(&programme.HorlogePrincipale(), &THorlogePrincipale::MontrerIndicateursEnregistrement, &compteurs,
                     &TFicheCompteurs::MontrerEnregistrement);
    // The page is looked up by type among the children of fenetre; without one, only the colour
    // previews are left out.
    if (auto *page = fenetre.findChild<TPageIntroTiming *>()) {
        QObject::connect(page, &TPageIntroTiming::ApercuFond, &compteurs, &TFicheCompteurs::ApercuFond);
        QObject::connect(page, &TPageIntroTiming::FinApercuFond, &compteurs, &TFicheCompteurs::AppliquerOptions);
    }
}

void DelierFicheCompteurs(TProgramme &programme, QWidget &fenetre, TFicheCompteurs &compteurs)
{
    TEcransPublicitaires &ecrans = programme.EcransPublicitaires();
    // With null for signal and slot, every connection from this sender to compteurs goes, while
    // its connections to other receivers stay.
    QObject::disconnect(&ecrans, nullptr, &compteurs, nullptr);
    QObject::disconnect(&programme.HorlogePrincipale(), nullptr, &compteurs, nullptr);
    if (auto *page = fenetre.findChild<TPageIntroTiming *>())
        QObject::disconnect(page, nullptr, &compteurs, nullptr);
    // These hooks are not signal connections, so disconnect does not touch them; they are cleared
    // by hand.
    ecrans.FenetreCompteursPresente = nullptr;
    ecrans.MontrerPublicites = nullptr;
}

std::unique_ptr<TFicheISRC> CreerFicheISRC(TProgramme &programme)
{
    auto isrc = std::make_unique<TFicheISRC>(programme.ReglagesFicheISRC());
    // Its grid lets Tab go on to the buttons, as every grid of the main
    // window does.
    PreparerNavigationClavier(*isrc);
    isrc->arretSession = ArretWindows;
    isrc->peripheriqueLecture = [&programme] { return programme.ReglagesOverlap().Peripherique; };
    // The registered callback can outlive the window; the QPointer turns null when the window is
    // destroyed, and the call then does nothing.
    RegistreTraitements().Inscrire(QStringLiteral("ThreadAnalyzeCD"), [fenetre = QPointer<TFicheISRC>(isrc.get())] {
        if (fenetre)
            fenetre->LibererAnalyse();
    });
    return isrc;
}

} // namespace ondi::shell
