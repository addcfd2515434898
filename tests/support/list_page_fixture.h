// A list page under test over a real database: the built-in French texts,
// the subsystem's list kinds registered while the test runs (Inscrire is the
// subsystem's registration), the page gone before the registry is emptied,
// and the page's questions and warnings answered and recorded.
#pragma once

#include "foundation/lists.h"
#include "foundation/texts.h"
#include "support/database_fixture.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class QWidget;

namespace ondi::test {

template<class Page, class Listes, void (*Inscrire)(TRegistreListes &, Listes &)>
class FixturePageListe : public FixtureBase
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        Inscrire(RegistreListes(), listes);
    }
    void TearDown() override
    {
        page.reset();
        RegistreListes().Vider();
        FixtureBase::TearDown();
    }

    // For the page's yes/no question: noted, answered reponseOui.
    auto confirmationNotee()
    {
        return [this](QWidget *, const QString &texte) {
            questions.append(texte);
            return reponseOui;
        };
    }
    // For the page's warning: noted.
    auto avertissementNote()
    {
        return [this](QWidget *, const QString &texte) { avertissements.append(texte); };
    }

    Listes listes;
    std::unique_ptr<Page> page;
    bool reponseOui = true;
    QStringList questions;
    QStringList avertissements;
};

} // namespace ondi::test
