/*
 * Reads one artist's plays from the history and prints them as a PDF. GenererRapport finds the
 * artist, has lireDonnees condense the plays through temporary tables into m_global and m_detail,
 * then MettreEnPage draws the title band, the table of titles with its totals, the dated list and
 * the closing band. The bands, the period rules and the opening and closing steps are free
 * functions, so that another report can print with them. TRapportArtiste::Generer hands the work
 * to a worker and announces the outcome with RapportTermine; the configuration keys load and save
 * the page's settings.
 */
#include "history/artist_report.h"

#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/files.h"
#include "foundation/report_pdf.h"
#include "foundation/safe_format.h"
#include "foundation/texts.h"
#include "history/history_recording.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace ondi {

namespace {

Q_LOGGING_CATEGORY(lcRapportArtiste, "ondi.history.artistreport")

const QString kProduit = QStringLiteral("Ondivelkaster");
// The title label: the history grid's title header, "Titre".
constexpr int kTexteTitre = 236;

constexpr qreal kHauteurLigne = 25;
constexpr qreal kLargeurNumero = 50;
constexpr qreal kLargeurValeur = 130;
constexpr qreal kLargeurDate = 100;

// The artist's titles, for the queries below (parameter ?1).
constexpr auto kTitresArtiste =
    "TH.`titre_id` IN (SELECT `id` FROM `diffusion_playlist_titres` WHERE `artiste_id` = ?1)";

QDateTime horloge(qint64 t)
{
    return DateHeureDepuisUnixLocale(t);
}

// The places ?2 and ?3 exist in a query only when the filter was added to it, so the binding
// follows the same test.
void lierPeriode(Requete &requete, const TRapport &r)
{
    if (!r.Filtre.isEmpty())
        requete.lier(2, r.Debut).lier(3, r.Fin);
}

TStyleTexte style(qreal points, bool gras = false, int alignement = Qt::AlignLeft | Qt::AlignVCenter)
{
    TStyleTexte s;
    s.Points = points;
    s.Gras = gras;
    s.Alignement = alignement;
    return s;
}

} // namespace

// Doubles each backslash, a\b becoming a\\b: in a PDF string a single one starts an escape
// sequence. FermerRapport passes the document information through it.
QString EchapperAntislash(const QString &texte)
{
    QString resultat = texte;
    return resultat.replace(u'\\', QStringLiteral("\\\\"));
}

QString TitreRapport(const QString &legende, qint64 maintenant)
{
    return legende.trimmed() + QStringLiteral(" - ") + Texte(282).trimmed() + u' ' + kProduit + QStringLiteral(" - ")
        + FormaterDate(QStringLiteral("@ hh:mm"), false, false, horloge(maintenant));
}

QString TextePeriodeRapport(qint64 premier, qint64 dernier)
{
    const QString jour1 = FormaterDate(QString(), false, true, horloge(premier)).toLower();
    const QString jour2 = FormaterDate(QString(), false, true, horloge(dernier)).toLower();
    return QStringLiteral("  ") + FormaterSansErreur(Texte(278), {jour1, jour2}) + QStringLiteral("  ");
}

// --- Bands both reports print ----------------------------------------------------------

void ImprimerTitreRapport(TEtatPdf &etat, const QImage &banniere, const QString &legende, const QString &nom,
                          const QString &periode1, const QString &periode2, const QString &entete)
{
    const QSize taille = TailleBanniere(banniere.size());
    const qreal h = taille.height();
    const qreal largeur = etat.Largeur();
    // The band must hold the last line written: 120 + 22 = 142 without a heading for the table,
    // 160 + 22 = 182 with one, which leaves 3 units under the text. A line moved down needs these
    // heights changed too.
    etat.Imprimer(h + (entete.isEmpty() ? 145 : 185), [&](QPainter &peintre, const QRectF &bande) {
        if (!taille.isEmpty())
            peintre.drawImage(
                QRectF(bande.left() + (largeur - taille.width()) / 2, bande.top(), taille.width(), taille.height()),
                banniere);
        const auto ligne = [&](qreal y, qreal hauteur, const QString &texte, const TStyleTexte &s) {
            EcrireTexte(peintre, QRectF(bande.left(), bande.top() + h + y, largeur, hauteur), texte, s);
        };
        ligne(5, 35, legende, style(18, true));
        ligne(45, 40, nom, style(20, true));
        ligne(95, 22, periode1, style(11, true));
        ligne(120, 22, periode2, style(11));
        ligne(160, 22, entete, style(11, true));
    });
}

// Splits a band into columns side by side; a width of 0 takes what the others leave. With a band
// 700 wide and {50, 0, 130, 130, 130}, the fixed widths make 440, the second column gets 260 and
// the columns start at 0, 50, 310, 440 and 570. Each 0 receives the whole remainder, so a second
// one would push the row past the band.
std::vector<QRectF> ColonnesBande(const QRectF &bande, const std::vector<qreal> &largeurs)
{
    qreal fixes = 0;
    for (qreal l : largeurs)
        fixes += l;
    const qreal reste = std::max<qreal>(bande.width() - fixes, 0);
    std::vector<QRectF> cases;
    qreal x = bande.left();
    for (qreal l : largeurs) {
        const qreal w = l > 0 ? l : reste;
        cases.emplace_back(x, bande.top(), w, bande.height());
        x += w;
    }
    return cases;
}

void DefinirEnteteListe(TEtatPdf &etat, const std::vector<qreal> &largeurs, const QStringList &legendes)
{
    const TStyleTexte gras = style(9, true, Qt::AlignCenter);
    const qreal ligne = HauteurLigne(gras);
    // Captured by copy, since the header stays in use after this function has returned, until
    // RetirerEntete. The 20 units are 10 above the three lines and 10 below, where the rule is
    // drawn.
    etat.DefinirEntete(3 * ligne + 20, [largeurs, legendes, gras, ligne](QPainter &peintre, const QRectF &bande) {
        const std::vector<QRectF> cases = ColonnesBande(bande, largeurs);
        for (size_t c = 0; c < cases.size() && c < size_t(legendes.size()); ++c) {
            const QStringList lignes = RepartirSurTroisLignes(legendes.at(qsizetype(c)));
            for (int i = 0; i < 3; ++i)
                EcrireTexte(peintre, QRectF(cases[c].left(), cases[c].top() + 10 + i * ligne, cases[c].width(), ligne),
                            lignes.at(i), gras);
        }
        peintre.drawLine(QLineF(bande.bottomLeft() - QPointF(0, 2), bande.bottomRight() - QPointF(0, 2)));
    });
}

// Column 1 holds the name and is the only one aligned left. toutGras marks a totals row, which
// also gets a rule along its top edge.
void ImprimerLigneListe(TEtatPdf &etat, const std::vector<qreal> &largeurs, const QStringList &textes, bool premierGras,
                        bool toutGras)
{
    etat.Imprimer(kHauteurLigne, [&](QPainter &peintre, const QRectF &bande) {
        if (toutGras)
            peintre.drawLine(QLineF(bande.topLeft(), bande.topRight()));
        const std::vector<QRectF> cases = ColonnesBande(bande, largeurs);
        for (size_t c = 0; c < cases.size() && c < size_t(textes.size()); ++c) {
            const bool gras = toutGras || (premierGras && c == 0);
            const int alignement = c == 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
            EcrireTexte(peintre, cases[c], textes.at(qsizetype(c)), style(9, gras, alignement));
        }
    });
}

void ImprimerChronologie(TEtatPdf &etat, const QString &legendeNom, const std::vector<TLigneChronologique> &lignes,
                         bool avecAuditeurs)
{
    const qreal largeurNom = etat.Largeur() - 2 * kLargeurDate - (avecAuditeurs ? kLargeurValeur : 0);
    const auto colonnes = [largeurNom](const QRectF &bande) {
        const qreal x0 = bande.left();
        return std::array<QRectF, 4>{
            QRectF(x0, bande.top(), kLargeurDate, bande.height()),
            QRectF(x0 + kLargeurDate, bande.top(), kLargeurDate, bande.height()),
            QRectF(x0 + 2 * kLargeurDate, bande.top(), largeurNom, bande.height()),
            QRectF(x0 + 2 * kLargeurDate + largeurNom, bande.top(), kLargeurValeur, bande.height())};
    };
    if (lignes.empty())
        return;
    const int centre = Qt::AlignCenter;
    // This header refers to locals of this function by reference. That holds only because
    // RetirerEntete is called before the return; leaving the function from inside the loop would
    // keep a header with dangling references.
    etat.DefinirEntete(kHauteurLigne + 5, [&](QPainter &peintre, const QRectF &bande) {
        const auto cases = colonnes(bande);
        EcrireTexte(peintre, cases[0], Texte(295).trimmed(), style(9, true));
        EcrireTexte(peintre, cases[1], Texte(125).trimmed(), style(9, true));
        EcrireTexte(peintre, cases[2], legendeNom, style(9, true));
        if (avecAuditeurs)
            EcrireTexte(peintre, cases[3], Texte(279).trimmed(), style(9, true, centre));
        peintre.drawLine(QLineF(bande.bottomLeft() - QPointF(0, 2), bande.bottomRight() - QPointF(0, 2)));
    });
    // The date shows on the first row of a day and of each page.
    qint64 jourMontre = -1;
    int pageMontree = 0;
    QString dateMontree;
    for (const TLigneChronologique &l : lignes) {
        etat.Imprimer(kHauteurLigne, [&](QPainter &peintre, const QRectF &bande) {
            const auto cases = colonnes(bande);
            const qint64 jour = DebutJour(l.Date);
            // The page number is read while the row is drawn, not before Imprimer, because this
            // row may be the first of a new page. On a new page the same day keeps its text; only
            // a new day formats another.
            if (jour != jourMontre || etat.NumeroPage() != pageMontree) {
                if (jour != jourMontre)
                    dateMontree = FormaterDate(QString(), false, false, horloge(l.Date));
                jourMontre = jour;
                pageMontree = etat.NumeroPage();
                EcrireTexte(peintre, cases[0], dateMontree);
            }
            EcrireTexte(peintre, cases[1], FormaterDuree(l.Date - jour, true, false));
            EcrireTexte(peintre, cases[2], l.Nom);
            if (avecAuditeurs)
                EcrireTexte(peintre, cases[3], l.Auditeurs, style(9, false, centre));
        });
    }
    etat.RetirerEntete();
}

void PreparerRapport(TRapportCommun &r, const TParametresRapport &p)
{
    r.Debut = p.Debut;
    r.Fin = p.Fin;
    // A period that makes no sense becomes no period: Debut 500 with Fin 400 ends as 0 and 0, and
    // the whole history is read. Debut 0 alone drops Fin too, so there is never an end without a
    // start.
    if (r.Debut < 0 || r.Fin < r.Debut)
        r.Debut = 0;
    if (r.Debut == 0)
        r.Fin = 0;
    r.NomRadio = p.NomRadio.trimmed();
    r.URL = p.URL.trimmed();
    r.Responsable = p.Responsable.trimmed();
    r.Mail = p.Mail.trimmed();
    r.Telephone = p.Telephone.trimmed();
    r.Commentaire = p.Commentaire.trimmed();
    // BETWEEN includes both ends. The text relies on each query naming the history table TH and
    // leaving ?2 and ?3 free for lierPeriode.
    if (r.Debut != 0)
        r.Filtre = QStringLiteral(" AND TH.`date` BETWEEN ?2 AND ?3");
}

QString OuvrirRapport(TEtatPdf &etat, const TParametresRapport &p, const TRapportCommun &r, int legende,
                      const QString &nom, const QString &entete)
{
    const QString tete = (Texte(legende).trimmed() + u' ' + r.NomRadio).trimmed();
    const QString titre = TitreRapport(tete, p.Maintenant);
    // The footer is set before the first band is printed, so it is in place from the first page.
    etat.DefinirPied(titre, Texte(296).trimmed());
    const bool avecPeriode = r.AvecPeriode();
    // A bound of 0 is replaced by the first or last play found in the history, so those two must
    // have been read before the report is opened.
    ImprimerTitreRapport(etat, p.Banniere, tete, nom,
                         avecPeriode ? QStringLiteral("  ") + Texte(277).trimmed() + QStringLiteral("  ") : QString(),
                         avecPeriode ? TextePeriodeRapport(r.Debut > 0 ? r.Debut : r.PremiereDiffusion,
                                                           r.Fin > 0 ? r.Fin : r.DerniereDiffusion)
                                     : QString(),
                         entete);
    return titre;
}

bool FermerRapport(TEtatPdf &etat, const TParametresRapport &p, const TRapportCommun &r, const QString &titre,
                   const QString &nom)
{
    ImprimerConclusion(etat, r.Commentaire, {r.Responsable, r.Mail, r.Telephone, r.NomRadio, r.URL});

    TInfosPdf infos;
    infos.Createur = kProduit;
    infos.Titre = EchapperAntislash(titre);
    infos.Auteur = EchapperAntislash(r.Responsable);
    infos.Sujet = EchapperAntislash(nom);
    return etat.Enregistrer(p.Chemin, infos);
}

// --- The artist report --------------------------------------------------------------------

void TFicheExporterArtiste::lireDonnees(int options)
{
    TRapport &r = Rapport;
    {
        Requete requete(QStringLiteral("SELECT MIN(TH.`date`), MAX(TH.`date`) FROM `diffusion_historique` AS TH WHERE ")
                        + QLatin1String(kTitresArtiste) + r.Filtre);
        requete.lier(1, r.IdArtiste);
        lierPeriode(requete, r);
        if (requete.suivante()) {
            r.PremiereDiffusion = requete.entier(0);
            r.DerniereDiffusion = requete.entier(1);
        }
    }

    Executer(QStringLiteral("DROP TABLE IF EXISTS temp.`rapport_artiste_temp`"));
    Executer(QStringLiteral("DROP TABLE IF EXISTS temp.`rapport_artiste`"));
    // One row per play, its length computed from the play and the row whose id is one higher. With
    // ids 7, 8 and 10 in the history, 7 is counted, while 8 has no row 9 to end it. Negative
    // listener counts enter as 0, so they cannot lower a sum.
    Executer(QStringLiteral(
        "CREATE TEMP TABLE `rapport_artiste_temp` (`titre_id` INTEGER, `duree` INTEGER, `auditeurs` INTEGER)"));
    {
        // A play's length runs to the next history row; a play without one
        // is left out of the counts.
        Requete requete(QStringLiteral("INSERT INTO temp.`rapport_artiste_temp` (`titre_id`, `duree`, `auditeurs`) "
                                       "SELECT TH.`titre_id`, duree_diffusion(TH.`id`, TH.`date`, N.`date`), "
                                       "CASE WHEN TH.`auditeurs` < 0 THEN 0 ELSE TH.`auditeurs` END "
                                       "FROM `diffusion_historique` AS TH "
                                       "JOIN `diffusion_historique` AS N ON N.`id` = TH.`id` + 1 WHERE ")
                        + QLatin1String(kTitresArtiste) + r.Filtre);
        requete.lier(1, r.IdArtiste);
        lierPeriode(requete, r);
        requete.executer();
    }
    Executer(QStringLiteral("CREATE TEMP TABLE `rapport_artiste` (`titre_id` INTEGER UNIQUE, `duree` INTEGER, "
                            "`diffusions` INTEGER, `auditeurs` INTEGER)"));
    // Two plays of 200 and 180 seconds with 10 and 12 listeners become one row: 380 seconds, 2
    // plays, 22 listeners. The grouping gives one row per title, which the UNIQUE column demands.
    Executer(QStringLiteral("INSERT INTO temp.`rapport_artiste` (`titre_id`, `duree`, `diffusions`, `auditeurs`) "
                            "SELECT `titre_id`, SUM(`duree`), COUNT(*), SUM(`auditeurs`) "
                            "FROM temp.`rapport_artiste_temp` GROUP BY `titre_id`"));
    Executer(QStringLiteral("DROP TABLE temp.`rapport_artiste_temp`"));

    // The value 1 asks for the table of titles and 2 for the dated list, so 3 asks for both.
    // MettreEnPage goes by these two flags and does not look at the options again.
    m_globalOuvert = options & 1;
    m_detailOuvert = options & 2;
    if (m_globalOuvert) {
        // The LEFT JOIN keeps titles without a counted play, with 0 plays and a null length. They
        // come first, since the order runs from least to most played, then by title without regard
        // to case.
        Requete requete(QStringLiteral("SELECT T.`titre`, COALESCE(R.`diffusions`, 0) AS `diffusions`, R.`duree`, "
                                       "R.`auditeurs` FROM `diffusion_playlist_titres` AS T "
                                       "LEFT JOIN temp.`rapport_artiste` AS R ON R.`titre_id` = T.`id` "
                                       "WHERE T.`artiste_id` = ?1 "
                                       "ORDER BY `diffusions` ASC, T.`titre` COLLATE NOCASE ASC"));
        requete.lier(1, r.IdArtiste);
        while (requete.suivante())
            m_global.push_back({requete.texte(0), requete.entier(1), requete.entier(2), requete.entier(3)});
    }
    if (m_detailOuvert) {
        // The temporary table holds title ids but no dates, so the period filter has to be applied
        // again to the history rows.
        Requete requete(QStringLiteral("SELECT T.`titre`, TH.`date`, TH.`auditeurs` FROM `diffusion_historique` AS TH "
                                       "JOIN `diffusion_playlist_titres` AS T ON T.`id` = TH.`titre_id` "
                                       "WHERE TH.`titre_id` IN (SELECT `titre_id` FROM temp.`rapport_artiste`)")
                        + r.Filtre + QStringLiteral(" ORDER BY TH.`date` ASC, TH.`id` ASC"));
        lierPeriode(requete, r);
        while (requete.suivante())
            m_detail.push_back({requete.texte(0), requete.entier(1), requete.entier(2)});
    }
    // The queries that read the table ended with their blocks; SQLite refuses to drop a table that
    // a statement is still reading.
    Executer(QStringLiteral("DROP TABLE IF EXISTS temp.`rapport_artiste`"));
}

bool TFicheExporterArtiste::GenererRapport(const TParametresRapport &p)
{
    TRapport &r = Rapport;
    // Starting from a blank report also empties Filtre, which PreparerRapport sets for a period
    // but never clears: an old filter would otherwise survive into a report without one.
    r = TRapport{};
    r.Artiste = p.Nom;
    PreparerRapport(r, p);
    m_global.clear();
    m_detail.clear();

    try {
        const QVariant id = ValeurUnique(
            QStringLiteral("SELECT `id` FROM `diffusion_playlist_artistes` WHERE `artiste` = ?1 LIMIT 1"), {r.Artiste});
        if (!id.isValid())
            return false;
        r.IdArtiste = id.toLongLong();
        lireDonnees(p.Options);
    } catch (const ErreurBase &e) {
        qCWarning(lcRapportArtiste).noquote() << "the artist report could not read the history:" << e.what();
        try {
            // Temporary tables last as long as the connection, so a failed read should not leave
            // them there. A failure here is ignored, because the next lireDonnees begins by
            // dropping them.
            Executer(QStringLiteral("DROP TABLE IF EXISTS temp.`rapport_artiste_temp`"));
            Executer(QStringLiteral("DROP TABLE IF EXISTS temp.`rapport_artiste`"));
        } catch (const ErreurBase &) {
        }
        return false;
    }
    SupprimerFichier(p.Chemin);
    // A file that could not be removed, for instance one held open by a reader, would otherwise
    // pass for the new report.
    if (QFileInfo::exists(p.Chemin))
        return false;
    return MettreEnPage(p);
}

bool TFicheExporterArtiste::MettreEnPage(const TParametresRapport &p)
{
    TRapport &r = Rapport;
    TEtatPdf etat;
    // --- Title band (always) ---
    const QString titre = OuvrirRapport(etat, p, r, 276, r.Artiste, m_globalOuvert ? Texte(280).trimmed() : QString());
    const bool avecPeriode = r.AvecPeriode();

    // --- Global part ---
    if (m_globalOuvert) {
        const std::vector<qreal> largeurs = {kLargeurNumero, 0, kLargeurValeur, kLargeurValeur, kLargeurValeur};
        if (!m_global.empty())
            DefinirEnteteListe(etat, largeurs,
                               {QString(), Texte(kTexteTitre).trimmed(), Texte(500),
                                Texte(294).trimmed() + u'|' + Texte(281).trimmed(),
                                Texte(279).trimmed() + u'|' + Texte(281).trimmed()});
        r.CumulDiffusions = 0;
        r.CumulDuree = 0;
        r.CumulAuditeurs = 0;
        int numero = 0;
        for (const TLigneGlobale &l : m_global) {
            r.CumulDiffusions += l.Diffusions;
            r.CumulDuree += l.Duree;
            r.CumulAuditeurs += l.Auditeurs;
            const bool joue = l.Diffusions > 0;
            ImprimerLigneListe(etat, largeurs,
                               {QString::number(++numero), l.Titre, QString::number(l.Diffusions),
                                joue ? FormaterDuree(l.Duree, true, true) : Texte(505).trimmed(),
                                joue ? QString::number(l.Auditeurs) : Texte(505).trimmed()},
                               true);
        }
        // Withdrawn before the totals, so a totals row that lands on a new page comes without
        // column captions.
        etat.RetirerEntete();
        ImprimerLigneListe(etat, largeurs,
                           {QString(), Texte(158).trimmed(), QString::number(r.CumulDiffusions),
                            FormaterDuree(r.CumulDuree, true, true), QString::number(r.CumulAuditeurs)},
                           false, true);
    }

    // --- Detailed part ---
    if (m_detailOuvert) {
        if (p.Saut && m_globalOuvert && !m_detail.empty())
            etat.NouvellePage();
        etat.Imprimer(45, [&](QPainter &peintre, const QRectF &bande) {
            EcrireTexte(peintre, bande.adjusted(0, 15, 0, 0), avecPeriode ? Texte(284).trimmed() : Texte(283).trimmed(),
                        style(11, true));
        });
        // Without a period the list stays empty, and ImprimerChronologie then prints neither
        // header nor rows: only the heading above appears.
        std::vector<TLigneChronologique> lignes;
        if (avecPeriode) {
            lignes.reserve(m_detail.size());
            // A negative count is shown as text 506 here, while the table of titles adds it as 0.
            for (const TLigneDetail &l : m_detail)
                lignes.push_back(
                    {l.Titre, l.Date, l.Auditeurs < 0 ? Texte(506).trimmed() : QString::number(l.Auditeurs)});
        }
        ImprimerChronologie(etat, Texte(kTexteTitre).trimmed(), lignes, true);
    }

    // --- Closing band ---
    return FermerRapport(etat, p, r, titre, r.Artiste);
}

// --- The report worker ----------------------------------------------------------------------

TThreadRapportArtisteAnnonceur::TThreadRapportArtisteAnnonceur(TParametresRapport p, Constructeur rapport,
                                                               std::function<void(bool)> terminer)
    : m_parametres(std::move(p))
    , m_rapport(std::move(rapport))
    , m_terminer(std::move(terminer))
{
}

void TThreadRapportArtisteAnnonceur::Executer()
{
    m_enCours = true;
    bool resultat = false;
    try {
        SupprimerFichier(m_parametres.Chemin);
        if (!QFileInfo::exists(m_parametres.Chemin) && m_parametres.Options != 0 && m_rapport) {
            // The report reads plays up to the next history row: the
            // repeated rows must be gone first.
            if (m_parametres.Options > 0)
                SupprimerDoublonsHistorique();
            TParametresRapport p = m_parametres;
            // The sign only tells whether repeated rows are removed first. 3 removes them and
            // prints both parts; -3 prints the same parts and leaves the history as it is. The
            // report itself gets 3 in both cases.
            p.Options = std::abs(p.Options);
            resultat = m_rapport(p);
        }
    } catch (const std::exception &e) {
        qCWarning(lcRapportArtiste).noquote() << "the report failed:" << e.what();
        resultat = false;
    }
    // The result is stored before m_enCours falls, so it is in place once the worker no longer
    // counts as running. The callback gets its own copy.
    m_resultat = resultat;
    m_enCours = false;
    if (!Termine() && m_terminer)
        Synchroniser([this, resultat] { m_terminer(resultat); });
}

// --- The page's core ----------------------------------------------------------------------

TCleConfiguration CleMomentRapport(const QString &cle, qint64 &cible)
{
    // Both functions keep a reference to cible, which therefore must live as long as the returned
    // key.
    return {cle,
            [cle, &cible] {
                bool ok = false;
                const qint64 valeur = LireConfiguration(cle).toLongLong(&ok);
                cible = ok ? valeur : DebutJour(MaintenantUnixLocale());
            },
            [cle, &cible] { EcrireConfiguration(cle, QString::number(cible)); }};
}

// The quoted names are the keys in the saved configuration: renaming one loses the user's setting,
// which then falls back to its default. r must outlive the returned keys, which write into its
// fields.
TClesConfiguration ClesConfigurationRapportArtiste(TReglagesRapportArtiste &r)
{
    TClesConfiguration cles;
    cles.push_back(CleMomentRapport(QStringLiteral("Rapport artiste Début"), r.Debut));
    cles.push_back(CleMomentRapport(QStringLiteral("Rapport artiste Fin"), r.Fin));
    cles.push_back(CleBooleenne(QStringLiteral("Rapport artiste Historique Complet"), r.HistoriqueComplet, true));
    cles.push_back(CleBooleenne(QStringLiteral("Rapport artiste Saut"), r.Saut, false));
    cles.push_back(CleBooleenne(QStringLiteral("Rapport artiste Global"), r.Global, true));
    cles.push_back(CleBooleenne(QStringLiteral("Rapport artiste Détail"), r.Detail, true));
    cles.push_back(
        CleTexte(QStringLiteral("Rapport artiste Commentaire"), r.Commentaire, {}, false, kLongueurCommentaireRapport));
    cles.push_back(CleTexte(QStringLiteral("Rapport artiste Artiste"), r.Artiste));
    return cles;
}

TRapportArtiste::TRapportArtiste()
    : RechercheArtistes(kRechercheArtistes)
{
}

bool TRapportArtiste::Generer(const TParametresRapport &p)
{
    auto rapport = [](const TParametresRapport &parametres) {
        TFicheExporterArtiste fiche;
        return fiche.GenererRapport(parametres);
    };
    // Copied because the signal is emitted when the worker ends, by which time p may be gone.
    const QString chemin = p.Chemin;
    // True means only that the worker was started; whether the report was written comes with
    // RapportTermine.
    return DemarrerThread(ThreadRapportArtiste, p, rapport,
                          [this, chemin](bool resultat) { emit RapportTermine(resultat, chemin); })
        != nullptr;
}

bool TRapportArtiste::Occupe() const
{
    return ThreadRapportArtiste && ThreadRapportArtiste->EnCours();
}

} // namespace ondi
