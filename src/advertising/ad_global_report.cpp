/*
 * Builds the global advertising report from the rows of pub_diffusions and writes it as CSV text.
 * The settings are read and stored through configuration keys, then copied into a request that the
 * worker owns, so later edits do not reach a running report. For each section of the request,
 * EcrireRapportPubliciteGlobal makes one query and writes a heading line followed by the rows. The
 * worker publishes its outcome through atomics, then calls back on the main thread, where the
 * Termine signal is emitted. A report that is already running is stopped before the next one
 * starts.
 */
#include "advertising/ad_global_report.h"

#include "advertising/ad_model.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/encodings.h"
#include "foundation/files.h"
#include "foundation/texts.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace ondi {

namespace {

constexpr int kTexteDate = 295;
constexpr int kTexteHeure = 237;
constexpr int kTexteCampagne = 558;
constexpr int kTexteAnnonceur = 581;
constexpr int kTexteAuditeurs = 279;
constexpr int kTexteDiffusions = 500;
constexpr int kTexteTitre = 236;
// Both captions take the place of a number in the listener column: kTexteNA for a broadcast later
// than the section's time, kTexteNC for a negative count or a total of zero.
constexpr int kTexteNA = 505;
constexpr int kTexteNC = 506;

// The captions of the history and programme pages of the advertising tool.
constexpr int kTexteHistorique = 597;
constexpr int kTexteProgrammation = 596;

// Shared by the sort list and the CSV headings so that both show the same caption; any '|' in the
// text becomes a space.
QString diffusions()
{
    return Texte(kTexteDiffusions).replace(u'|', u' ');
}

// A line of fields: each in double quotes (inner quotes doubled), joined by
// ";", an empty last field dropped with its separator.
QString ligneCSV(QStringList champs)
{
    // Programme rows end with an empty listener field, which disappears here. Only one field is
    // removed, and empty fields before the last keep their place, so the columns stay aligned.
    if (!champs.isEmpty() && champs.last().isEmpty())
        champs.removeLast();
    for (QString &champ : champs)
        champ = u'"' + champ.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return champs.join(u';');
}

// The queries give an empty string when no advertiser name is found, and that is the case the
// self-promotion label covers.
QString annonceurOuAutopromotion(const QString &nom)
{
    return nom.isEmpty() ? LibelleAutopromotion() : nom;
}

} // namespace

// Codes 1 to 3 are campaign, advertiser and listeners, 0 is the date and 4 the broadcasts. A
// grouped line has no single date, so 0 is missing there, and a line per advertiser has no
// campaign, so 1 is missing too.
QString CodesTriRapportPublicites(int regroupement)
{
    switch (regroupement) {
    case kRegroupementPubParCampagne:
        return QStringLiteral("4123");
    case kRegroupementPubParAnnonceur:
        return QStringLiteral("423");
    default:
        return QStringLiteral("0123");
    }
}

// Sorting copies of both strings compares their contents whatever the order. Per campaign, "3214"
// and "4123" both sort to "1234", so the stored order is kept; "0123" does not match and gives
// "4123". This keeps code 4 out of the report per spot, whose query defines no diffusions column.
QString CodesTriCharges(int regroupement, const QString &stocke)
{
    const QString attendus = CodesTriRapportPublicites(regroupement);
    QString tries = stocke;
    std::sort(tries.begin(), tries.end());
    QString reference = attendus;
    std::sort(reference.begin(), reference.end());
    return tries == reference ? stocke : attendus;
}

QString LibelleTriPublicites(int code)
{
    switch (code) {
    case 0:
        return Texte(kTexteDate);
    case 1:
        return Texte(kTexteCampagne);
    case 2:
        return Texte(kTexteAnnonceur);
    case 3:
        return Texte(kTexteAuditeurs);
    case 4:
        return diffusions();
    default:
        return {};
    }
}

// The result is pasted into the SQL text, since sort terms cannot be bound as values. digitValue
// gives -1 for a character that is not a digit, so "2x0" yields the advertiser term followed by
// the date term. An empty result makes the caller leave out ORDER BY.
QString OrdreTriPublicites(const QString &classement)
{
    static const char *const kTermes[] = {"T1.date ASC, rang ASC", "campagne COLLATE NOCASE ASC",
                                          "annonceur COLLATE NOCASE ASC", "auditeurs DESC", "diffusions DESC"};
    QStringList termes;
    for (const QChar c : classement) {
        const int code = c.digitValue();
        if (code >= 0 && code <= 4)
            termes << QString::fromLatin1(kTermes[code]);
    }
    return termes.join(u',');
}

// The returned entries hold references to the fields of r, so r must outlive them. The grouping
// must come before the sort order, because reading the order checks it against r.Regroupement.
TClesConfiguration ClesConfigurationRapportPubliciteGlobal(TReglagesRapportPubliciteGlobal &r)
{
    // Makes the entry for one bound of the period. A stored value that does not read as a number
    // gives the start of the current day.
    const auto moment = [](const QString &cle, qint64 &cible) {
        return TCleConfiguration{cle,
                                 [cle, &cible] {
                                     bool ok = false;
                                     const qint64 valeur = LireConfiguration(cle).toLongLong(&ok);
                                     cible = ok ? valeur : DebutJour(MaintenantUnixLocale());
                                 },
                                 [cle, &cible] { EcrireConfiguration(cle, QString::number(cible)); }};
    };
    TClesConfiguration cles;
    cles.push_back(moment(QStringLiteral("Publicités rapport Global Début"), r.Debut));
    cles.push_back(moment(QStringLiteral("Publicités rapport Global Fin"), r.Fin));
    cles.push_back(CleBooleenne(QStringLiteral("Publicités rapport Global par période"), r.ParPeriode, false));
    cles.push_back(CleBooleenne(QStringLiteral("Publicités rapport Global Historique"), r.Historique, true));
    cles.push_back(CleBooleenne(QStringLiteral("Publicités rapport Global Programmation"), r.Programmation, false));
    cles.push_back(CleEntiere(QStringLiteral("Publicités rapport Global regroupement"), r.Regroupement,
                              kRegroupementPubParSpot, kRegroupementPubParSpot, kRegroupementPubParAnnonceur));
    {
        const QString cle = QStringLiteral("Publicités rapport Global classement");
        cles.push_back({cle,
                        [cle, &r] {
                            // The fallback "01234" has five codes and fits no grouping, so a
                            // missing value ends up as the default order of the grouping.
                            r.Classement = CodesTriCharges(r.Regroupement,
                                                           LireConfiguration(cle, QStringLiteral("01234")));
                        },
                        [cle, &r] { EcrireConfiguration(cle, r.Classement); }});
    }
    cles.push_back(CleTexte(QStringLiteral("Publicités rapport Global fichier"), r.Fichier));
    return cles;
}

TDemandeRapportPubliciteGlobal DemandeRapportPubliciteGlobal(const TReglagesRapportPubliciteGlobal &r,
                                                             int joursProgrammation)
{
    TDemandeRapportPubliciteGlobal d;
    if (r.ParPeriode) {
        d.Sections = 0;
        d.Debut = r.Debut;
        d.Fin = r.Fin;
    } else {
        // Both sections ticked give 3, the history alone 1 and the programme alone 2.
        d.Sections = (r.Historique ? 1 : 0) | (r.Programmation ? 2 : 0);
    }
    // The settings count the groupings from 0 and the request from 1, so per campaign goes from 1
    // to 2.
    d.Regroupement = r.Regroupement + 1;
    d.Classement = r.Classement;
    d.Fichier = r.Fichier;
    d.JoursProgrammation = joursProgrammation;
    return d;
}

bool FichierRapportValide(const QString &fichier)
{
    // Only the parent folder is tested; the file itself need not exist yet.
    return !fichier.isEmpty() && QFileInfo(QFileInfo(fichier).absolutePath()).isDir();
}

bool EcrireRapportPubliciteGlobal(const TDemandeRapportPubliciteGlobal &d, const std::function<qint64()> &maintenant,
                                  const std::function<bool()> &arret)
{
    // The old file is removed first, because NewOnly below refuses an existing one. exists()
    // follows links and is false for a link whose target is gone, hence the separate isSymLink
    // test.
    SupprimerFichier(d.Fichier);
    if (QFileInfo::exists(d.Fichier) || QFileInfo(d.Fichier).isSymLink())
        return false;
    QFile fichier(d.Fichier);
    if (!fichier.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // The size is compared after conversion, in bytes. Throwing lets a failed write leave the
    // nested loops at once for the handler at the end, which returns false.
    const auto ecrire = [&fichier](const QString &texte) {
        const QByteArray octets = VersAnsi(texte);
        if (fichier.write(octets) != octets.size())
            throw std::runtime_error("write");
    };

    try {
        QStringList base;
        // These are the request's groupings, 1 to 3, not the enum's 0 to 2. The fields of each
        // heading must match the order in which the rows are filled below.
        switch (d.Regroupement) {
        case 2:
            base = {Texte(kTexteTitre), Texte(kTexteAnnonceur), diffusions()};
            break;
        case 3:
            base = {Texte(kTexteAnnonceur), diffusions()};
            break;
        default:
            base = {Texte(kTexteDate), Texte(kTexteHeure), Texte(kTexteCampagne), Texte(kTexteAnnonceur)};
        }
        const QStringList complet = base + QStringList{Texte(kTexteAuditeurs)};
        const QString ordre = OrdreTriPublicites(d.Classement);
        const bool historique = d.Sections & 1;
        const bool programmation = d.Sections & 2;

        enum class Section { Historique, Programmation, Periode };
        QList<Section> sections;
        if (d.Sections == 0)
            sections << Section::Periode;
        if (historique)
            sections << Section::Historique;
        if (programmation)
            sections << Section::Programmation;

        bool premiere = true;
        for (const Section section : sections) {
            // Read once per section, so that the query and the later test for future broadcasts
            // use the same moment.
            const qint64 t = maintenant ? maintenant() : MaintenantUnixLocale();
            QString condition;
            QVariantList valeurs;
            QStringList entete;
            switch (section) {
            case Section::Historique:
                // The listener value -2 belongs to the rows the programme section selects, so the
                // history starts at -1. Such a row is kept and shows the kTexteNC caption when
                // listed per spot.
                condition = QStringLiteral("(T1.auditeurs>=-1 AND T1.date<=?)");
                valeurs = {t};
                entete = complet;
                if (programmation)
                    entete << u'(' + Texte(kTexteHistorique) + u')';
                break;
            case Section::Programmation:
                condition = QStringLiteral("(T1.auditeurs=-2 AND T1.date>? AND T1.date<=?)");
                // The span runs to the end of the last day: with 7 days, the end of the day that
                // lies seven days after t. The cast makes the multiplication 64-bit.
                valeurs = {t, FinJour(t + qint64(d.JoursProgrammation) * 86400)};
                entete = base;
                // Takes the place of the listener column, so the programme caption falls under the
                // history caption: per spot, both are the sixth field.
                if (historique)
                    entete << QString();
                entete << u'(' + Texte(kTexteProgrammation) + u')';
                break;
            case Section::Periode:
                condition = QStringLiteral("T1.date>=? AND T1.date<=?");
                valeurs = {d.Debut, d.Fin};
                entete = complet;
                break;
            }
            // Rows carry their line break in front, so the file does not end with one. These two
            // breaks leave one blank line between sections.
            if (!premiere)
                ecrire(QStringLiteral("\r\n\r\n"));
            premiere = false;
            ecrire(ligneCSV(entete));

            // The names stored on the spot stand for a deleted campaign or
            // advertiser, as the history tree shows them.
            const QString where = QStringLiteral(" WHERE id_campagne>0 AND (") + condition + u')';
            const QString jointures = QStringLiteral(
                " FROM pub_diffusions AS T1 LEFT JOIN pub_campagnes AS T2 ON T2.id=T1.id_campagne "
                "LEFT JOIN pub_annonceurs AS T3 ON T3.id=T2.id_annonceur");
            const QString noms = QStringLiteral("COALESCE(T2.nom, T1.nom_campagne, '') AS campagne, "
                                                "COALESCE(T3.nom, T1.nom_annonceur, '') AS annonceur");
            // Negative values are markers, not counts, and would lower the sum. Rows with -1, 40
            // and 60 give 3 broadcasts and 100 listeners.
            const QString somme = QStringLiteral(
                "COUNT(*) AS diffusions, SUM(CASE WHEN T1.auditeurs<0 THEN 0 ELSE T1.auditeurs END) AS auditeurs");
            // The rows are read by column position. Grouped queries give campaign, advertiser,
            // broadcasts and listeners as 0 to 3; the query per spot gives date, campaign,
            // advertiser and listeners.
            QString sql;
            // Per advertiser, the name is part of the grouping because T3.id is NULL for every row
            // without a matching advertiser; the stored names then keep those rows apart.
            if (d.Regroupement == 2)
                sql = QStringLiteral("SELECT ") + noms + u',' + somme + jointures + where
                    + QStringLiteral(" GROUP BY T1.id_campagne");
            else if (d.Regroupement == 3)
                sql = QStringLiteral("SELECT ") + noms + u',' + somme + jointures + where
                    + QStringLiteral(" GROUP BY T3.id, annonceur");
            else
                sql = QStringLiteral("SELECT T1.date, ") + noms + QStringLiteral(", T1.auditeurs") + jointures + where;
            if (!ordre.isEmpty())
                sql += QStringLiteral(" ORDER BY ") + ordre;

            Requete r(sql);
            for (int i = 0; i < valeurs.size(); ++i)
                r.lier(i + 1, valeurs.at(i));
            while (r.suivante()) {
                // Tested before each row. Returning true means that a stopped report is not
                // recorded as a failure.
                if (arret && arret())
                    return true;
                QStringList champs;
                const bool programme = section == Section::Programmation;
                if (d.Regroupement == 2 || d.Regroupement == 3) {
                    const qint64 total = r.entier(3);
                    if (d.Regroupement == 2)
                        champs << r.texte(0);
                    champs << annonceurOuAutopromotion(r.texte(1)) << QString::number(r.entier(2));
                    // The programme has no listeners yet, so its field stays empty and ligneCSV
                    // drops it. A total of zero is shown as unknown, not as 0.
                    champs << (programme ? QString() : total == 0 ? Texte(kTexteNC) : QString::number(total));
                } else {
                    const qint64 date = r.entier(0);
                    const qint64 auditeurs = r.entier(3);
                    champs << QString::number(date)
                           << FormaterDate(QStringLiteral("- hh:nn"), false, false, DateHeureDepuisUnixLocale(date))
                           << r.texte(1) << annonceurOuAutopromotion(r.texte(2));
                    // The order of the tests matters: in a chosen period, a broadcast still to
                    // come with -2 listeners must show kTexteNA, and the negative test would
                    // otherwise catch it first.
                    if (programme)
                        champs << QString();
                    else if (date > t)
                        champs << Texte(kTexteNA);
                    else if (auditeurs < 0)
                        champs << Texte(kTexteNC);
                    else
                        champs << QString::number(auditeurs);
                }
                ecrire(QStringLiteral("\r\n") + ligneCSV(champs));
            }
        }
    } catch (const std::exception &) {
        // What was written before the failure stays on disk.
        return false;
    }
    // QFile buffers its writes, so a full disk may only show at the flush.
    return fichier.flush() && fichier.error() == QFileDevice::NoError;
}

// --- The worker -------------------------------------------------------------------

TThreadRapportPubliciteGlobal::TThreadRapportPubliciteGlobal(TDemandeRapportPubliciteGlobal demande,
                                                             std::function<qint64()> maintenant,
                                                             std::function<void(bool)> terminer)
    : m_demande(std::move(demande))
    , m_maintenant(std::move(maintenant))
    , m_terminer(std::move(terminer))
{
}

void TThreadRapportPubliciteGlobal::Executer()
{
    const bool ecrit = EcrireRapportPubliciteGlobal(m_demande, m_maintenant, [this] { return Termine(); });
    // The outcome is stored before m_enCours is cleared, so a reader that sees EnCours() false
    // also sees the final Echec().
    m_echec.storeRelease(ecrit ? 0 : 1);
    m_enCours.storeRelease(0);
    if (m_terminer) {
        const bool succes = ecrit && QFileInfo::exists(m_demande.Fichier);
        // The call uses this copy and not the worker's member. The lambda below captures locals by
        // reference, so it must have run before this method returns.
        const auto terminer = m_terminer;
        Synchroniser([&] { terminer(succes); });
    }
}

// --- The core ---------------------------------------------------------------------

TRapportPubliciteGlobal::~TRapportPubliciteGlobal()
{
    ArreterThread(ThreadRapportPubliciteGlobal, true);
}

bool TRapportPubliciteGlobal::EnCours() const
{
    return ThreadRapportPubliciteGlobal && ThreadRapportPubliciteGlobal->EnCours();
}

// An unusable target is refused before the running report is touched.
bool TRapportPubliciteGlobal::Generer()
{
    if (!FichierRapportValide(Reglages.Fichier))
        return false;
    // The previous worker may be writing to the same path, which the new one starts by deleting.
    ArreterThread(ThreadRapportPubliciteGlobal, true);
    const TDemandeRapportPubliciteGlobal demande = DemandeRapportPubliciteGlobal(
        Reglages, JoursProgrammation ? JoursProgrammation() : 7);
    // This object may be gone by the time the worker reports, and the QPointer is then null.
    auto terminer = [rapport = QPointer<TRapportPubliciteGlobal>(this)](bool succes) {
        if (rapport)
            emit rapport->Termine(succes);
    };
    return DemarrerThread(ThreadRapportPubliciteGlobal, demande, Maintenant, std::move(terminer)) != nullptr;
}

} // namespace ondi
