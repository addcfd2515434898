// A companion script served by the test kit's PHP server from a folder of
// its own, so that the files it writes beside itself belong to one test.
#pragma once

#include "support/environment.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

namespace ondi::test {

class ScriptDansDossier : public ::testing::Test
{
protected:
    // prefixe names the test's folder; ressource is the script in the
    // program's resources, fichier its name under resources/scripts/.
    ScriptDansDossier(QString prefixe, QString ressource, QString fichier)
        : m_prefixe(std::move(prefixe))
        , m_ressource(std::move(ressource))
        , m_fichier(std::move(fichier))
    {
    }

    QString url;
    QString dossier;

    void SetUp() override
    {
        const QString base = VariableKit("TEST_PHP_URL");
        const QString racine = VariableKit("TEST_PHP_ROOT");
        if (base.isEmpty() || racine.isEmpty())
            GTEST_SKIP() << "TEST_PHP_URL is not set: run under scripts/test to start the PHP server";
        const QString sous = m_prefixe + QUuid::createUuid().toString(QUuid::Id128);
        dossier = racine + u'/' + sous;
        ASSERT_TRUE(QDir().mkpath(dossier));
        url = base + u'/' + sous + u'/' + m_fichier;
    }

    void TearDown() override
    {
        if (!dossier.isEmpty())
            QDir(dossier).removeRecursively();
    }

    // Puts the script in the folder with its shared password set.
    void installer(const QString &motDePasse)
    {
        QFile source(m_ressource);
        if (!source.exists())
            source.setFileName(DossierSources() + QStringLiteral("/resources/scripts/") + m_fichier);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QByteArray texte = source.readAll();
        const QByteArray reglage = "$ondi_motdepasse = '';";
        ASSERT_TRUE(texte.contains(reglage));
        texte.replace(reglage, "$ondi_motdepasse = '" + motDePasse.toUtf8() + "';");
        QFile cible(dossier + u'/' + m_fichier);
        ASSERT_TRUE(cible.open(QIODevice::WriteOnly));
        cible.write(texte);
    }

    // A file the script wrote in its folder; "<absent>" when there is none.
    QByteArray lire(const QString &nom)
    {
        QFile f(dossier + u'/' + nom);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
    }

private:
    QString m_prefixe;
    QString m_ressource;
    QString m_fichier;
};

} // namespace ondi::test
