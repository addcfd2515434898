/*
 * Checks that a numbered text starts with its French value, can be overridden and then restored,
 * while TexteFrancais keeps giving the French one even during the override.
 */
#include "foundation/texts.h"

#include <gtest/gtest.h>

using namespace ondi;

TEST(Textes, FrenchBuiltInThenOverrideThenBack)
{
    EXPECT_EQ(Texte(69), QStringLiteral("Valider"));
    EXPECT_EQ(Texte(151), QStringLiteral("Impossible d'accéder à la base de données de %."));
    // A number without a compiled-in value reads as one blank.
    EXPECT_EQ(Texte(kNombreTextes), QStringLiteral(" "));
    DefinirTexte(69, QStringLiteral("Validate"));
    EXPECT_EQ(Texte(69), QStringLiteral("Validate"));
    EXPECT_EQ(TexteFrancais(69), QStringLiteral("Valider"));
    RetablirTextesFrancais();
    EXPECT_EQ(Texte(69), QStringLiteral("Valider"));
}
