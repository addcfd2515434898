// The result text of a poll and the figures over the list of servers.
#include "audience/polling_result.h"

#include "audience/polling_reading.h"
#include "foundation/urls.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace ondi {

using lecture_sondage::Arrondir;
using lecture_sondage::AuditeursPlausibles;
using lecture_sondage::kNul;
using lecture_sondage::LireEntier;
using lecture_sondage::ResultatComplet;

// --- The result text ----------------------------------------------------------------------

QString TexteItemResultat(const TResultatServeur &r)
{
    if (r.Etat != kEtatAudienceOK)
        return QString::number(r.Etat);
    // An audience-service server with 42 listeners gives "3|-1|42|128|-1". The order of the fields
    // must match the indexes used in AnalyserItemResultat.
    return QStringLiteral("%1|%2|%3|%4|%5").arg(r.Etat).arg(r.Slots).arg(r.Auditeurs).arg(r.Bitrate).arg(r.Moyenne);
}

QString TexteResultat(const QList<TResultatServeur> &resultats)
{
    QString texte;
    for (const TResultatServeur &r : resultats)
        texte += TexteItemResultat(r) + kNul;
    // The extra NUL marks the text as complete, so that a truncated one can be told apart. An
    // empty list gives a single NUL, which ResultatComplet does not accept.
    return texte + kNul;
}

TResultatServeur AnalyserItemResultat(const QString &item)
{
    const QStringList parties = item.split(u'|');
    TResultatServeur r;
    bool ok = false;
    // The conversion flag matters: text that is no number reads as 0, which alone would pass for
    // state 0.
    const int etat = LireEntier(parties.value(0), &ok);
    r.Etat = ok && etat >= kEtatAudienceCoupe && etat <= kEtatAudienceOK ? etat : kEtatAudienceNonTeste;
    // A state 3 item with fewer than five parts keeps its state with every figure 0; parts after
    // the fifth are ignored.
    if (r.Etat == kEtatAudienceOK && parties.size() >= 5) {
        // Checked before the capacity caps it: a server that says it has
        // billions of listeners says nothing that can be kept.
        if (!AuditeursPlausibles(parties.at(2))) {
            r.Etat = kEtatAudienceIlisible;
            return r;
        }
        r.Slots = std::max(LireEntier(parties.at(1)), -1);
        const int auditeurs = LireEntier(parties.at(2));
        // A known capacity caps the listeners: 150 with 100 slots gives 100. With 0 (unlimited) or
        // -1 (unknown) slots there is no cap and 150 stays.
        r.Auditeurs = r.Slots >= 1 ? std::max(std::min(r.Slots, auditeurs), 0) : std::max(auditeurs, 0);
        r.Bitrate = std::max(LireEntier(parties.at(3)), 0);
        r.Moyenne = std::max(LireEntier(parties.at(4)), -1);
    }
    return r;
}

std::optional<QList<TResultatServeur>> AnalyserResultat(const QString &resultat, int nombreServeurs)
{
    if (!ResultatComplet(resultat))
        return std::nullopt;
    // The two characters taken off are the last item's own NUL and the end mark. Empty parts are
    // dropped, so a doubled NUL between items does not change the count.
    const QStringList items = resultat.chopped(2).split(kNul, Qt::SkipEmptyParts);
    // Results belong to servers by position alone, so a different count makes the whole text
    // unusable.
    if (items.size() != nombreServeurs)
        return std::nullopt;
    QList<TResultatServeur> resultats;
    resultats.reserve(items.size());
    for (const QString &item : items)
        resultats.append(AnalyserItemResultat(item));
    return resultats;
}

QString TexteResultatBrut(const QString &resultat)
{
    QString texte = resultat;
    // Line breaks become NULs first, so that a CR and LF pair then shrinks to one separator like
    // any double NUL. Items "0" and "1" with their three NULs end up as two lines, the final break
    // being trimmed away.
    texte.replace(u'\r', kNul).replace(u'\n', kNul);
    texte.replace(QString(2, kNul), QString(kNul));
    texte.replace(kNul, QStringLiteral("\r\n"));
    return texte.trimmed();
}

double Disponibilite(qint64 tests, qint64 testsOk)
{
    if (tests <= 0)
        return -1.0;
    // Rounding is done on hundredths of a percent: 2 good tests out of 3 give 6666.67, rounded to
    // 6667, hence 66.67.
    return double(Arrondir(double(testsOk) / double(tests) * 10000.0)) / 100.0;
}

// --- Figures over the list ----------------------------------------------------------------

int TotalAuditeurs(const QList<TServeur> &serveurs, bool outil)
{
    if (!outil)
        return -1;
    // Summed wide and held at the top of the range: the total goes into
    // history and ad rows where -1 and -2 are marks, never a count.
    qint64 total = 0;
    // Tells "no server in state 3" (-1) from "servers in state 3 without listeners" (0).
    bool trouve = false;
    for (const TServeur &serveur : serveurs) {
        if (serveur.Actif && serveur.Etat == kEtatAudienceOK) {
            total += serveur.Auditeurs;
            trouve = true;
        }
    }
    return trouve ? int(std::min<qint64>(total, std::numeric_limits<int>::max())) : -1;
}

bool SurveillanceAudienceConfiguree(const QList<TServeur> &serveurs, const TReglagesAudience &reglages)
{
    if (!reglages.Outil)
        return false;
    // none_of is true for an empty list, so having no servers at all also ends here.
    if (std::none_of(serveurs.cbegin(), serveurs.cend(), [](const TServeur &s) { return s.Actif; }))
        return false;
    // The script address matters only in script mode; in direct mode it may be empty or wrong.
    return !reglages.ScriptPHP
        || URLValide(reglages.URLEnvoi.trimmed(), {QStringLiteral("http"), QStringLiteral("https")});
}

} // namespace ondi
