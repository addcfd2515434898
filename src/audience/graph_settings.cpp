/*
 * Ties the fields of a TReglagesGraphiques to named configuration keys. Each entry built here
 * holds a key, a reader and a writer; the date and size readers repair what they find, while their
 * writers store the field as it stands. The entries refer to the caller's struct instead of
 * copying it, so that struct must outlive the list.
 */
#include "audience/graph_settings.h"

#include "audience/chart_painter.h"
#include "audience/graph_files.h"
#include "foundation/configuration.h"
#include "foundation/dates.h"
#include "foundation/files.h"

#include <algorithm>

namespace ondi {

namespace {

// A day kept as local Unix seconds; today when missing or unreadable.
TCleConfiguration CleDate(const QString &cle, qint64 &cible)
{
    // The key is captured by value and the field by reference, because both lambdas run long after
    // this function returns.
    return {cle,
            [cle, &cible] {
                bool ok = false;
                const qint64 valeur = LireConfiguration(cle).trimmed().toLongLong(&ok);
                // Negative values are refused as well, so the -1 that marks an unread date does
                // not survive a read. The current time is taken when reading, not when the list is
                // built.
                cible = ok && valeur >= 0 ? valeur : MaintenantUnixLocale();
            },
            [cle, &cible] { EcrireConfiguration(cle, QString::number(cible)); }};
}

TCleConfiguration CleTaille(const QString &cle, int &cible, int defaut)
{
    return {cle, [cle, &cible, defaut] { cible = TailleGraphiqueValide(LireConfigurationEntier(cle, defaut)); },
            [cle, &cible] { EcrireConfigurationEntier(cle, cible); }};
}

} // namespace

QString ModeleNomGraphique()
{
    return ModeleNomFichierDate();
}

int TailleGraphiqueValide(int taille)
{
    // Integer division rounds to the nearest ten before the clamp: 804 gives 800, 805 gives 810,
    // and 120 is raised to 200.
    return std::clamp((taille + 5) / 10 * 10, kTailleGraphiqueMin, kTailleGraphiqueMax);
}

TClesConfiguration ClesConfigurationGraphiques(TReglagesGraphiques &r)
{
    TClesConfiguration cles;
    // The quoted names, accents included, are what finds the stored values; a renamed key no
    // longer finds its old setting.
    cles.push_back(CleDate(QStringLiteral("Graphique 1"), r.Date1));
    cles.push_back(CleDate(QStringLiteral("Graphique 2"), r.Date2));
    cles.push_back(CleBooleenne(QStringLiteral("Graphique actuel"), r.Actuel, true));
    cles.push_back(CleBooleenne(QStringLiteral("Graphique switch"), r.DeuxGraphiques, false));
    cles.push_back(CleBooleenne(QStringLiteral("Graphique liés"), r.Lies, false));
    cles.push_back(CleBooleenne(QStringLiteral("Graphique lisse"), r.Lisse, true));
    cles.push_back(CleBooleenne(QStringLiteral("Graphique record"), r.Record, false));
    cles.push_back(CleBooleenne(QStringLiteral("Graphique unique"), r.Unique, false));
    // The defaults match the initial values in the struct; change both together.
    cles.push_back(CleTaille(QStringLiteral("Graphique X"), r.TailleX, 800));
    cles.push_back(CleTaille(QStringLiteral("Graphique Y"), r.TailleY, 600));
    // The upper bound follows the type list, so a stored index always names an entry of it.
    cles.push_back(
        CleEntiere(QStringLiteral("Graphique type"), r.Type, 0, 0, int(TypesFichiersGraphique().size()) - 1));
    cles.push_back(
        CleTexte(QStringLiteral("Graphique nom"), r.Nom, ModeleNomGraphique(), false, kLongueurNomGraphiqueMax));
    cles.push_back(CleDate(QStringLiteral("Graphique début"), r.ArchivesDebut));
    cles.push_back(CleDate(QStringLiteral("Graphique fin"), r.ArchivesFin));
    cles.push_back(CleEntiere(QStringLiteral("Graphique URL intervalle"), r.URLIntervalle, 2, 1, 24));
    cles.push_back(CleTexte(QStringLiteral("Graphique URL"), r.URL, {}, false, kLongueurURLGraphiqueMax));
    cles.push_back(CleTexte(QStringLiteral("Graphique Fond"), r.Fond));
    cles.push_back(CleBooleenne(QStringLiteral("Graphique Fond Transparent"), r.Transparent, false));
    cles.push_back(CleTexte(QStringLiteral("Graphique répertoire"), r.Repertoire));
    // Read after the servers are loaded; the page brings it into the list.
    cles.push_back(CleEntiere(QStringLiteral("Graphique serveur"), r.Serveur, 0, 0, 30));
    return cles;
}

} // namespace ondi
