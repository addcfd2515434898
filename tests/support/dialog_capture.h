// The message boxes and file choosers a test's pages open, caught instead of
// shown: each one is recorded in order and answered by the test (by default
// a box answers its escape button, else its first button, and a chooser
// answers "cancelled"). In place from construction to destruction.
#pragma once

#include "foundation/ui/dialogs.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace ondi::test {

class DialoguesCaptures final : public TDialogues
{
public:
    struct Boite
    {
        QPointer<QWidget> parent;
        TBoite boite;
    };
    struct Choix
    {
        QPointer<QWidget> parent;
        TChoixFichier choix;
    };

    DialoguesCaptures()
        : m_enPlace(*this)
    {
    }

    // Every box and chooser asked so far, in order.
    QList<Boite> boites;
    QList<Choix> choix;

    // The answer to a box; unset: the box's escape button, else the
    // "No"/"Cancel" it offers, else its first button.
    std::function<QMessageBox::StandardButton(const TBoite &)> Repondre;
    // The path chosen; unset: cancelled.
    std::function<QString(const TChoixFichier &)> CheminChoisi;
    // The filter left selected; unset: the one the chooser opened on.
    std::function<QString(const TChoixFichier &)> FiltreChoisi;

    void RepondreToujours(QMessageBox::StandardButton bouton)
    {
        Repondre = [bouton](const TBoite &) { return bouton; };
    }
    void ChoisirToujours(const QString &chemin)
    {
        CheminChoisi = [chemin](const TChoixFichier &) { return chemin; };
    }

    // The texts of the boxes shown, in order.
    QStringList Textes() const
    {
        QStringList textes;
        for (const Boite &b : boites)
            textes << b.boite.texte;
        return textes;
    }

    QMessageBox::StandardButton Montrer(QWidget *parent, const TBoite &boite) override
    {
        boites.append({parent, boite});
        if (Repondre)
            return Repondre(boite);
        if (boite.echap != QMessageBox::NoButton)
            return boite.echap;
        for (QMessageBox::StandardButton refus : {QMessageBox::Cancel, QMessageBox::No})
            if (boite.boutons.testFlag(refus))
                return refus;
        for (int bit = 0; bit < 32; ++bit)
            if (boite.boutons.testAnyFlag(QMessageBox::StandardButton(1u << bit)))
                return QMessageBox::StandardButton(1u << bit);
        return QMessageBox::NoButton;
    }

    QString Choisir(QWidget *parent, const TChoixFichier &demande, QString *filtreChoisi) override
    {
        choix.append({parent, demande});
        if (filtreChoisi)
            *filtreChoisi = FiltreChoisi   ? FiltreChoisi(demande)
                : demande.filtre.isEmpty() ? demande.filtres.value(0)
                                           : demande.filtre;
        return CheminChoisi ? CheminChoisi(demande) : QString();
    }

private:
    TDialoguesEnPlace m_enPlace;
};

// A failed save's box, as the pages show it (French texts): an error titled
// "Erreur" naming the file, the failed save's text, then the system's reason.
inline void VerifierBoiteEchecEnregistrement(const TBoite &boite, const QString &chemin)
{
    EXPECT_EQ(boite.icone, QMessageBox::Critical);
    EXPECT_EQ(boite.titre, QStringLiteral("Erreur"));
    const QStringList lignes = boite.texte.split(u'\n');
    ASSERT_EQ(lignes.size(), 4) << boite.texte.toStdString();
    EXPECT_EQ(lignes[0], chemin);
    EXPECT_EQ(lignes[2], QStringLiteral("Erreur durant l'enregistrement !"));
    EXPECT_FALSE(lignes[3].trimmed().isEmpty()) << "the system's reason";
}

} // namespace ondi::test
