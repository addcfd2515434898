/*
 * Checks that a resource built into the program is written to disk byte for byte, and that each
 * failure reaches the caller as an exception and leaves no file behind.
 */
#include "foundation/platform/resources.h"

#include "support/environment.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

QByteArray contenu(const QString &chemin)
{
    QFile f(chemin);
    // A failed read gives this marker instead of empty data. Two failed reads would still compare
    // equal, which the comparison with literal bytes rules out.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<illisible>");
}

} // namespace

TEST(Ressources, RemplaceUnFichierExistantParLaRessourceExacte)
{
    test::DomicileTemporaire domicile;
    const QString cible = domicile.temporaire() + QStringLiteral("/extrait.bin");
    {
        QFile f(cible);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The old file is longer than the resource, 4096 bytes against 23, so leftover bytes would
        // show if it were not cut.
        f.write(QByteArray(4096, 'x'));
    }
    ExtraireRessource(QStringLiteral("Donnees"), QStringLiteral("ESSAI"), cible);
    EXPECT_EQ(contenu(cible), contenu(QStringLiteral(":/ESSAI/Donnees")));
    // The length is given because the data holds a zero byte, at which a plain C string would end.
    EXPECT_EQ(contenu(cible), QByteArray("ligne 1\r\nligne 2\0\xff fin\n", 23));
}

TEST(Ressources, LesErreursParviennentALAppelant)
{
    test::DomicileTemporaire domicile;
    const QString dossier = domicile.temporaire();
    // In turn: an unknown name, an unknown type, a name that climbs out with ".." though it leads
    // back to a real resource, and a target folder that does not exist.
    const struct
    {
        const char *nom;
        const char *type;
        QString fichier;
    } cas[] = {
        {"Absente", "ESSAI", dossier + "/a.bin"},
        {"Donnees", "AUTRE", dossier + "/b.bin"},
        {"../ESSAI/Donnees", "ESSAI", dossier + "/c.bin"},
        {"Donnees", "ESSAI", dossier + "/pas/de/dossier/d.bin"},
    };
    for (const auto &k : cas) {
        EXPECT_THROW(ExtraireRessource(QString::fromUtf8(k.nom), QString::fromUtf8(k.type), k.fichier), ErreurRessource)
            << k.nom << " " << k.fichier.toStdString();
        EXPECT_FALSE(QFile::exists(k.fichier));
    }
}
