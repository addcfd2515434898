// The start's decisions that need no second process: the data folder, the
// desktop zone, the first argument and the requests between instances.
#include "shell/data_folder.h"
#include "shell/start_request.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ondi;

TEST(DossierDonnees, NamedAfterTheUpperCasedProgramFolder)
{
    // The folder does not exist here, so it is taken as given.
    EXPECT_EQ(CalculerDossierDonnees("/home/op/.local/share/", "/opt/ondivelkaster/bin/"),
              "/home/op/.local/share/Ondivelkaster/8C3310FF/");
    // The final separator is part of the checksum whether given or not.
    EXPECT_EQ(CalculerDossierDonnees("/d", "/opt/ondivelkaster/bin"), "/d/Ondivelkaster/8C3310FF/");
    EXPECT_NE(CalculerDossierDonnees("/d/", "/opt/a/"), CalculerDossierDonnees("/d/", "/opt/b/"));
}

TEST(DossierDonnees, SameFolderThroughALinkFindsTheSameData)
{
    QTemporaryDir racine;
    ASSERT_TRUE(QDir(racine.path()).mkpath("vrai/bin"));
    ASSERT_TRUE(QFile::link(racine.path() + "/vrai", racine.path() + "/lien"));
    EXPECT_EQ(CalculerDossierDonnees("/d/", racine.path() + "/lien/bin/"),
              CalculerDossierDonnees("/d/", racine.path() + "/vrai/bin/"));
}

TEST(Demarrage, FirstArgumentDecidesIgnoringCase)
{
    const std::pair<QString, TypeDemarrage> cas[] = {
        {"", TypeDemarrage::Normal},
        {"/u", TypeDemarrage::Desinstallation},
        {"/R", TypeDemarrage::Reconstruction},
        {"/p", TypeDemarrage::AvecSession},
        {"/M", TypeDemarrage::ApresRedemarrage},
        {"/n", TypeDemarrage::ApresInstallation},
        {"titres/nouveau.ODK", TypeDemarrage::FichierTitre},
        {"a.odk.txt", TypeDemarrage::Normal},
        {"/X", TypeDemarrage::Normal},
        {"/PP", TypeDemarrage::Normal},
    };
    for (const auto &[argument, attendu] : cas)
        EXPECT_EQ(AnalyserPremierArgument(argument), attendu) << argument.toStdString();
}

TEST(Demarrage, RequestHandedToTheRunningInstance)
{
    EXPECT_EQ(RequetePourInstance({}, "/w"), QString("OK"));
    EXPECT_EQ(RequetePourInstance({"/M"}, "/w"), QString("OK"));
    // The rebuild is not carried out by a second start: it shows the window
    // and says that the compaction was not made.
    EXPECT_EQ(RequetePourInstance({"/R"}, "/w"), QString("REBUILD"));
    EXPECT_EQ(RequetePourInstance({"/P"}, "/w"), std::nullopt);
    // A relative title file is made absolute against the start's own folder.
    EXPECT_EQ(RequetePourInstance({"sub/../x.ODK"}, "/home/op/titres"), QString("/home/op/titres/x.ODK"));
    EXPECT_EQ(RequetePourInstance({"/srv/a b.odk"}, "/w"), QString("/srv/a b.odk"));
}

TEST(Demarrage, RequestsUnderstoodByTheRunningInstance)
{
    const std::pair<QString, TypeRequete> cas[] = {
        {"OK", TypeRequete::Afficher},
        {"ok", TypeRequete::Afficher},
        {"Close", TypeRequete::Fermer},
        {"CLOSE", TypeRequete::Fermer},
        {"OKAY", TypeRequete::Ignoree},
        {"", TypeRequete::Ignoree},
        {"CLOSED", TypeRequete::Ignoree},
        {"/a/b.Odk", TypeRequete::FichierTitre},
        {"rebuild", TypeRequete::ReconstructionNonFaite},
        {"/R", TypeRequete::Ignoree},
    };
    for (const auto &[requete, attendu] : cas)
        EXPECT_EQ(AnalyserRequete(requete), attendu) << requete.toStdString();
}
