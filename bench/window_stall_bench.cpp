// The window's longest stall during a copy of the database ("Ajouter" on the
// database page), at the end of a titles batch and at the titles grid's
// other new queries, on a whole window started on a database of 50,000
// titles: the longest gap between the ticks of a
// 10 ms timer of the event loop. Each benchmark measures the way the window
// used to do it (the copy, or the reading of the titles, on its own thread)
// beside the way it does it now, and reports both and their ratio; the
// window should never stall over 100 ms.
#include "foundation/database.h"
#include "foundation/database_snapshots.h"
#include "foundation/files.h"
#include "history/history_update.h"
#include "history/playlist_maintenance.h"
#include "history/playlist_query.h"
#include "history/ui/playlist_grid.h"
#include "history/ui/playlist_page.h"
#include "shell/program_core.h"
#include "shell/ui/database_page.h"
#include "shell/ui/main_window.h"
#include "bench_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>

using namespace ondi;

namespace {

constexpr int kArtistes = 2'000;
constexpr int kTitres = 50'000;

// The longest gap between two ticks of a 10 ms timer while it runs.
class Sonde final
{
public:
    Sonde()
    {
        m_minuterie.setTimerType(Qt::PreciseTimer);
        m_minuterie.setInterval(10);
        QObject::connect(&m_minuterie, &QTimer::timeout, [this] {
            m_plusLong = std::max(m_plusLong, m_depuis.restart());
            if (ATick)
                ATick();
        });
    }

    // Work of the window's own at each tick (a database write: how long the
    // window waits for the connection while a worker copies).
    std::function<void()> ATick;

    // Runs action with the timer going, then lets the loop run a little so
    // that a late tick after it is counted. Gives the longest gap, in ms.
    qint64 Mesurer(const std::function<void()> &action)
    {
        m_plusLong = 0;
        m_depuis.start();
        m_minuterie.start();
        action();
        tourner(50);
        m_minuterie.stop();
        return m_plusLong;
    }

    static void tourner(int ms)
    {
        QEventLoop boucle;
        QTimer::singleShot(ms, &boucle, &QEventLoop::quit);
        boucle.exec();
    }

private:
    QTimer m_minuterie;
    QElapsedTimer m_depuis;
    qint64 m_plusLong = 0;
};

// The titles, artists and plays the window shows, written in one
// transaction.
void remplir(int diffusions)
{
    Transaction transaction;
    {
        Requete artiste(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (?, ?)"));
        for (int i = 1; i <= kArtistes; ++i) {
            artiste.lier(1, qint64(i)).lier(2, QStringLiteral("Artiste %1").arg(i));
            artiste.executer();
            artiste.reinitialiser();
        }
    }
    {
        Requete titre(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, genre, marque) "
                                     "VALUES (?, ?, ?, 'CHT', 'Marque')"));
        for (int i = 1; i <= kTitres; ++i) {
            titre.lier(1, qint64(i)).lier(2, QStringLiteral("Titre %1").arg(i)).lier(3, qint64(1 + i % kArtistes));
            titre.executer();
            titre.reinitialiser();
        }
    }
    {
        Requete passage(
            QStringLiteral("INSERT INTO diffusion_historique (id, date, titre_id, auditeurs) VALUES (?, ?, ?, ?)"));
        const qint64 premier = MaintenantUnixLocale() - qint64(diffusions) * 90;
        for (int i = 0; i < diffusions; ++i) {
            passage.lier(1, qint64(i + 1))
                .lier(2, premier + qint64(i) * 90)
                .lier(3, qint64(1 + (qint64(i) * 7919) % kTitres))
                .lier(4, qint64(i % 50));
            passage.executer();
            passage.reinitialiser();
        }
    }
    if (!transaction.valider())
        throw std::runtime_error("the titles were not stored");
}

// Lets the loop run until the titles grid has swapped in the rows its
// reading worker read.
void attendreLignes(const TPagePlaylist &playlist)
{
    QElapsedTimer limite;
    limite.start();
    while (playlist.LectureEnCours() && limite.elapsed() < 60'000)
        Sonde::tourner(5);
}

// Runs a batch and waits for its end step to have run.
void lancerEtAttendre(TMaintenancePlaylist &maintenance, const TRequeteMaintenance &requete)
{
    QEventLoop boucle;
    const auto fin = QObject::connect(&maintenance, &TMaintenancePlaylist::Termine, &boucle, &QEventLoop::quit,
                                      Qt::QueuedConnection);
    QTimer::singleShot(60'000, &boucle, &QEventLoop::quit);
    maintenance.LancerMaintenancePlaylist(requete);
    boucle.exec();
    QObject::disconnect(fin);
}

// The longest stall of each way, over the iterations.
struct Mesure
{
    qint64 Avant = 0;
    qint64 Apres = 0;

    void Ajouter(qint64 avant, qint64 apres)
    {
        Avant = std::max(Avant, avant);
        Apres = std::max(Apres, apres);
    }
    void Rapporter(benchmark::State &etat, const std::string &nom) const
    {
        etat.counters[nom + "_avant_ms"] = double(Avant);
        etat.counters[nom + "_apres_ms"] = double(Apres);
        etat.counters[nom + "_rapport"] = double(Avant) / double(std::max<qint64>(Apres, 1));
    }
};

// "Ajouter" on the database page: before, the copy ran on the window's
// thread; now in a worker while the window waits in its loop. The end of a
// batch: before, it read every title again on the window's thread (a resume
// of the grid); now an export reads nothing, and a batch that changed titles
// (here a duration estimate of one title) has its worker read them, the
// window only swapping them in. The other new queries of the grid (a resume
// after a title came in while it was suspended, a sort): before, read on
// the window's thread; now by the reading worker, then swapped in.
void BM_ArretFenetre(benchmark::State &etat)
{
    bench::FenetreBanc f([&etat] { remplir(int(etat.range(0))); });
    f.fiche().show();
    QApplication::processEvents();
    TPagePlaylist *playlist = f.fiche().findChild<TPagePlaylist *>();
    attendreLignes(*playlist);
    if (playlist->Grille()->Modele()->rowCount() != kTitres) {
        etat.SkipWithError("the titles grid did not load");
        return;
    }
    const QString bdd = CheminBDD();
    auto *ajouter = f.fiche().findChild<TPageBaseDonnees *>()->findChild<QPushButton *>(
        QStringLiteral("Instantane_Nouveau"));
    TMaintenancePlaylist &maintenance = f.programme().Historique().Maintenance;
    TRequeteMaintenance exportation;
    exportation.Operation = kMaintenanceExport;
    exportation.Options = kOptionTitresComplet;
    exportation.Fichier = f.dossier() + QStringLiteral("/export.db");
    TRequeteMaintenance estimation;
    estimation.Operation = kMaintenanceDurees;
    estimation.Ids = {1};
    // What a resume that queried the titles did on the window's thread.
    const auto relirePlaylist = [playlist] {
        playlist->Grille()->Modele()->Remplacer(ChargerPlaylist(playlist->OrdrePlaylist()));
    };
    // A title the history records while the grid is suspended: its resume
    // reads every title again.
    TNouveauTitre nouveau;
    nouveau.Id = kTitres + 1;
    nouveau.ArtisteId = 1;
    nouveau.Titre = QStringLiteral("Titre pendant la suspension");
    nouveau.Artiste = QStringLiteral("Artiste 1");
    const auto repriseAvecTitre = [playlist, &nouveau] {
        playlist->SuspendrePlaylist(TPagePlaylist::TSuspension::Suspendre);
        playlist->AjouterTitre(nouveau);
        playlist->SuspendrePlaylist(TPagePlaylist::TSuspension::Reprendre);
        attendreLignes(*playlist);
    };
    bool descendant = false;
    const auto trier = [playlist, &descendant] {
        descendant = !descendant;
        playlist->TrierPlaylist(kColonneTitre, descendant);
        attendreLignes(*playlist);
    };

    Sonde sonde;
    Mesure instantane, instantaneEcritures, apresExport, apresEstimation, repriseTitre, tri;
    qint64 ecrituresSeules = 0;
    qint64 attenteCopie = 0;
    // The window's longest wait for the connection while the worker copies.
    qint64 attenteVerrou = 0;
    const auto ecrire = [&attenteVerrou] {
        QElapsedTimer attente;
        attente.start();
        std::lock_guard verrou(detail::Verrou());
        attenteVerrou = std::max(attenteVerrou, attente.elapsed());
        Transaction transaction;
        Executer(QStringLiteral("UPDATE diffusion_historique SET auditeurs = auditeurs + 1 WHERE id = 1"));
        if (!transaction.valider())
            throw std::runtime_error("a write failed");
    };
    for (auto _ : etat) {
        SupprimerFichier(NomInstantane(bdd, 2));
        const qint64 copieIci = sonde.Mesurer([&] { ActualiserInstantanes(bdd, true); });
        SupprimerFichier(NomInstantane(bdd, 2));
        instantane.Ajouter(copieIci, sonde.Mesurer([&] { ajouter->click(); }));
        if (!QFileInfo::exists(NomInstantane(bdd, 2)))
            etat.SkipWithError("no snapshot taken");
        // The same with the window writing to the database at each tick.
        sonde.ATick = ecrire;
        SupprimerFichier(NomInstantane(bdd, 2));
        const qint64 copieIciEcritures = sonde.Mesurer([&] { ActualiserInstantanes(bdd, true); });
        SupprimerFichier(NomInstantane(bdd, 2));
        attenteVerrou = 0;
        instantaneEcritures.Ajouter(copieIciEcritures, sonde.Mesurer([&] { ajouter->click(); }));
        attenteCopie = std::max(attenteCopie, attenteVerrou);
        // What the writes cost by themselves, without a copy.
        ecrituresSeules = std::max(ecrituresSeules, sonde.Mesurer([] { Sonde::tourner(300); }));
        sonde.ATick = nullptr;

        apresExport.Ajouter(sonde.Mesurer(relirePlaylist),
                            sonde.Mesurer([&] { lancerEtAttendre(maintenance, exportation); }));
        apresEstimation.Ajouter(sonde.Mesurer(relirePlaylist),
                                sonde.Mesurer([&] { lancerEtAttendre(maintenance, estimation); }));
        if (playlist->Suspendue() || playlist->Grille()->Modele()->rowCount() != kTitres)
            etat.SkipWithError("the grid did not come back");
        repriseTitre.Ajouter(sonde.Mesurer(relirePlaylist), sonde.Mesurer(repriseAvecTitre));
        tri.Ajouter(sonde.Mesurer(relirePlaylist), sonde.Mesurer(trier));
        if (playlist->Suspendue() || playlist->Grille()->Modele()->rowCount() != kTitres)
            etat.SkipWithError("the grid did not come back");
    }
    etat.SetLabel(QStringLiteral("%1 MB").arg(TailleFichier(bdd) / 1'000'000).toStdString());
    instantane.Rapporter(etat, "instantane");
    instantaneEcritures.Rapporter(etat, "instantane_ecritures");
    etat.counters["ecritures_seules_ms"] = double(ecrituresSeules);
    etat.counters["instantane_attente_verrou_ms"] = double(attenteCopie);
    apresExport.Rapporter(etat, "export");
    apresEstimation.Rapporter(etat, "estimation");
    repriseTitre.Rapporter(etat, "reprise_titre");
    tri.Rapporter(etat, "tri");
}
// The number of plays: a small database (14 MB), and one of 60 MB whose
// copy takes a good part of a second.
BENCHMARK(BM_ArretFenetre)->Arg(200'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
