#include "foundation/composed_texts.h"

#include "foundation/database_snapshots.h"
#include "foundation/platform/program.h"
#include "foundation/texts.h"

#include <QReadWriteLock>

namespace ondi {

namespace {

// The release shown beside the version on the settings page.
constexpr int kMoisVersion = 2;
constexpr int kAnneeVersion = 2024;

struct Composes
{
    QReadWriteLock verrou;
    TTextesComposes textes = ComposerTextes();
};

Composes &composes()
{
    static Composes c;
    return c;
}

} // namespace

TTextesComposes ComposerTextes()
{
    TTextesComposes t;
    t.ErreurEncadree = QStringLiteral("-- ") + Texte(99) + QStringLiteral(" --");
    t.AucunEntreParentheses = u'(' + Texte(94) + u')';
    t.Autopromotion = QStringLiteral("* ") + Texte(555) + QStringLiteral(" *");
    t.ContenuTitre = Texte(24).replace(u'%', NomExecutable() + QStringLiteral(".txt"));
    t.InstantanesConserves = Texte(483).replace(u'%', QString::number(kMaxInstantanes));
    t.SiteWeb = Texte(109).trimmed();
    t.GenerePar = Texte(282) + u' ' + QLatin1String(kNomProduit);
    t.DateVersion =
        (QStringLiteral(" - ") + NomsMois().at(kMoisVersion - 1) + u' ' + QString::number(kAnneeVersion)).trimmed();
    // The same number as the settings tab's own caption, so that a hint
    // never sends the operator to a tab that does not exist.
    t.OngletParametres = Texte(422).trimmed();
    return t;
}

TTextesComposes TextesComposes()
{
    Composes &c = composes();
    QReadLocker verrou(&c.verrou);
    return c.textes;
}

void ActualiserTextesComposes()
{
    const TTextesComposes textes = ComposerTextes();
    Composes &c = composes();
    QWriteLocker verrou(&c.verrou);
    c.textes = textes;
}

} // namespace ondi
