#include "support/started_run_window.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "history/ui/playlist_page.h"
#include "support/playlist_reading.h"

namespace ondi::test {

ExecutionFenetre::~ExecutionFenetre()
{
    fermer();
}

TFicheOndivelkaster &ExecutionFenetre::construireFenetre()
{
    m_fiche = std::make_unique<TFicheOndivelkaster>(programme());
    // The titles grid reads its first rows in a worker: the window is
    // taken as the operator finds it a moment after the start.
    if (const auto *playlist = m_fiche->findChild<TPagePlaylist *>()) {
        EXPECT_TRUE(AttendreLignesPlaylist(*playlist)) << "the titles grid never got its rows";
    }
    return *m_fiche;
}

void ExecutionFenetre::demarrerAvecFenetre()
{
    ASSERT_EQ(demarrer(), TResultatDemarrage::Demarre);
    construireFenetre();
}

void ExecutionFenetre::montrerActive()
{
    ASSERT_NE(m_fiche, nullptr);
    m_fiche->show();
    QApplication::setActiveWindow(m_fiche.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_fiche.get()));
}

void ExecutionFenetre::fermer()
{
    arreter();
    m_fiche.reset();
}

TArretFenetres ExecutionFenetre::etapesFenetres()
{
    return m_fiche ? m_fiche->EtapesArret() : TArretFenetres{};
}

} // namespace ondi::test
