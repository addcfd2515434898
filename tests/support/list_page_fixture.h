// A list page under test over a real database: the built-in French texts,
// the subsystem's list kinds registered while the test runs (Inscrire is the
// subsystem's registration), the page gone before the registry is emptied,
// and the page's boxes answered and recorded: its yes/no questions, its
// warnings, and the editor's save prompt.
#pragma once

#include "foundation/lists.h"
#include "foundation/texts.h"
#include "support/database_fixture.h"
#include "support/dialog_capture.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>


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
        dialogues.Repondre = [this](const TBoite &boite) {
            if (boite.icone == QMessageBox::Warning) {
                avertissements.append(boite.texte);
                return QMessageBox::Ok;
            }
            if (boite.boutons.testFlag(QMessageBox::Cancel)) {
                invites.append(boite.texte);
                return reponseInvite;
            }
            questions.append(boite.texte);
            return reponseOui ? QMessageBox::Yes : QMessageBox::No;
        };
    }
    void TearDown() override
    {
        page.reset();
        RegistreListes().Vider();
        FixtureBase::TearDown();
    }

    DialoguesCaptures dialogues;
    Listes listes;
    std::unique_ptr<Page> page;
    bool reponseOui = true;
    QStringList questions;
    QStringList avertissements;
    // The editor's Yes/No/Cancel save prompt: unsaved edits dropped unless
    // a test answers otherwise.
    QMessageBox::StandardButton reponseInvite = QMessageBox::No;
    QStringList invites;
};

} // namespace ondi::test
