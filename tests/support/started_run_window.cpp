#include "support/started_run_window.h"

#include <QApplication>
#include <QTest>

namespace ondi::test {

ExecutionFenetre::~ExecutionFenetre()
{
    fermer();
}

TFicheOndivelkaster &ExecutionFenetre::construireFenetre()
{
    m_fiche = std::make_unique<TFicheOndivelkaster>(programme());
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
