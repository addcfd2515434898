// Dates and sizes print through the default locale and the translated
// texts: suites that check them run under French, with the built-in texts.
#pragma once

#include "foundation/texts.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace ondi::test {

class SousLocaleFrancaise : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        RetablirTextesFrancais();
    }
    void TearDown() override
    {
        QLocale::setDefault(m_precedente);
        RetablirTextesFrancais();
    }

private:
    QLocale m_precedente;
};

} // namespace ondi::test
