// A language applied to the whole window: every page registered for its
// texts takes them again, lists refill and the information labels are
// rebuilt. It runs on the main thread at each choice in the chooser, so it
// should stay under 200 ms. The run is a first start in a home of its own,
// with the shipped languages.
#include "shell/data_folder.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

using namespace ondi;

namespace {

class Fenetre
{
public:
    Fenetre()
    {
        if (!m_domicile.isValid())
            throw std::runtime_error("no temporary folder");
        for (const auto &[variable, dossier] : {std::pair{"HOME", "home"},
                                                {"XDG_DATA_HOME", "data"},
                                                {"XDG_CONFIG_HOME", "config"},
                                                {"XDG_RUNTIME_DIR", "run"}}) {
            const QString chemin = m_domicile.filePath(QLatin1String(dossier));
            QDir().mkpath(chemin);
            QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            setenv(variable, chemin.toLocal8Bit().constData(), 1);
        }
        InitialiserDossierDonnees();
        m_programme = std::make_unique<TProgramme>();
        if (m_programme->Demarrer() != TResultatDemarrage::Demarre)
            throw std::runtime_error("the program did not start");
        m_fiche = std::make_unique<TFicheOndivelkaster>(*m_programme);
        QApplication::processEvents();
    }
    ~Fenetre()
    {
        m_programme->Arreter(m_fiche->EtapesArret());
        m_fiche.reset();
        m_programme.reset();
    }
    TProgramme &programme() { return *m_programme; }

private:
    QTemporaryDir m_domicile;
    std::unique_ptr<TProgramme> m_programme;
    std::unique_ptr<TFicheOndivelkaster> m_fiche;
};

void BM_LangueFenetre(benchmark::State &etat)
{
    Fenetre fenetre;
    bool anglais = true;
    for (auto _ : etat) {
        fenetre.programme().ListeLanguesSelect(anglais ? QStringLiteral("English") : QStringLiteral("Español"));
        anglais = !anglais;
    }
    fenetre.programme().ListeLanguesSelect(QStringLiteral("Français"));
}
BENCHMARK(BM_LangueFenetre)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
