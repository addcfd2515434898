// A whole run of the program with its main window, started as a first start
// in a home of its own (HOME and the XDG folders point into a temporary
// folder), for the benchmarks of what the window does; taken down in its
// order when the object goes.
#pragma once

#include "shell/data_folder.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace ondi::bench {

class FenetreBanc
{
public:
    // remplir runs on the started run's open database before the window is
    // built (so that the pages load what it wrote).
    explicit FenetreBanc(const std::function<void()> &remplir = {})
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
        if (remplir)
            remplir();
        m_fiche = std::make_unique<TFicheOndivelkaster>(*m_programme);
        QApplication::processEvents();
    }
    ~FenetreBanc()
    {
        m_programme->Arreter(m_fiche->EtapesArret());
        m_fiche.reset();
        m_programme.reset();
    }
    FenetreBanc(const FenetreBanc &) = delete;
    FenetreBanc &operator=(const FenetreBanc &) = delete;

    TProgramme &programme() { return *m_programme; }
    TFicheOndivelkaster &fiche() { return *m_fiche; }
    // The temporary folder, for the files a benchmark writes.
    QString dossier() const { return m_domicile.path(); }

private:
    QTemporaryDir m_domicile;
    std::unique_ptr<TProgramme> m_programme;
    std::unique_ptr<TFicheOndivelkaster> m_fiche;
};

} // namespace ondi::bench
