// A language applied: runs at every start (and on each choice in the
// chooser) on the main thread, so it should stay under 200 ms. The file holds
// the built-in section and two full languages of the same size.
#include "foundation/ini_file.h"
#include "shell/data_folder.h"
#include "shell/language.h"
#include "shell/startup.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <stdexcept>

using namespace ondi;

namespace {

class FichierLangue
{
public:
    FichierLangue()
    {
        if (!m_dossier.isValid())
            throw std::runtime_error("no temporary folder");
        DefinirDossierDonnees(m_dossier.path());
        m_chemin = m_dossier.filePath(QStringLiteral("bench.lng"));
        TFichierIni ini(m_chemin);
        for (const char *langue : {"English", "Español"}) {
            ini.EcrireChaine(QString::fromUtf8(langue), QStringLiteral("DATE1"), QStringLiteral("YYYY/MM/DD"));
            for (int numero = 1; numero <= kNombreTextesLangue; ++numero)
                ini.EcrireChaine(QString::fromUtf8(langue), QStringLiteral("STRING%1").arg(numero),
                                 QStringLiteral("Text number %1 of|the %2 language").arg(numero).arg(langue));
        }
        if (!ini.Enregistrer())
            throw std::runtime_error("cannot write the language file");
        m_langues = PreparerFichierLangue(m_chemin);
    }
    const QString &chemin() const { return m_chemin; }
    const QStringList &langues() const { return m_langues; }

private:
    QTemporaryDir m_dossier;
    QString m_chemin;
    QStringList m_langues;
};

void BM_AppliquerLangue(benchmark::State &etat)
{
    static FichierLangue fichier;
    for (auto _ : etat)
        benchmark::DoNotOptimize(AppliquerLangue(fichier.chemin(), fichier.langues(), QStringLiteral("Español")));
}
BENCHMARK(BM_AppliquerLangue)->Unit(benchmark::kMillisecond);

} // namespace
