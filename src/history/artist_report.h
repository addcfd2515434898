// The per-artist PDF report (its plays in the whole history or a period),
// the report worker that the per-advertiser report shares (it is handed the
// report to build, so this subsystem knows nothing of advertising), and the
// core of the page "Rapports par artiste" with its settings.
#pragma once

#include "foundation/configuration_keys.h"
#include "foundation/workers.h"
#include "history/name_search.h"

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QStringList>
#include <QString>

#include <atomic>
#include <functional>
#include <vector>

namespace ondi {

// --- What a report is built from ------------------------------------------------------

// Copied from the page when "Générer" starts a report; the worker never reads
// a widget.
struct TParametresRapport
{
    QString Chemin; // the target PDF
    QString Nom;    // the artist, or the advertiser
    QImage Banniere;
    bool Saut = false; // "Saut de page entre les deux parties"
    // The station's details as typed (trimmed by the report).
    QString Commentaire;
    QString Telephone;
    QString Mail;
    QString Responsable;
    QString URL;
    QString NomRadio;
    // 1 global part, 2 detailed part, 3 both; the worker hands the report a
    // positive value whatever the kind.
    int Options = 0;
    // The period (local Unix seconds); both 0 for the whole history.
    qint64 Fin = 0;
    qint64 Debut = 0;
    // The moment the report is made at (local Unix seconds).
    qint64 Maintenant = 0;
};

// Every backslash doubled (the document information's texts).
QString EchapperAntislash(const QString &texte);

// "<caption> - Généré par Ondivelkaster - <date> @ hh:mm": the text at the left
// of every page footer and the document's title.
QString TitreRapport(const QString &legende, qint64 maintenant);

// "  Du <day> au <day>  " with the day names in lower case (the format text
// itself when it cannot be filled).
QString TextePeriodeRapport(qint64 premier, qint64 dernier);

// --- Bands both reports print ----------------------------------------------------------

class TEtatPdf;

// The title band: the banner centred at the top, then below it (its height
// plus 5, 45, 95, 120 and 160) the caption, the name, the two period lines
// and the list's heading; the band ends 185 below the banner with a heading,
// 145 without.
void ImprimerTitreRapport(TEtatPdf &etat, const QImage &banniere, const QString &legende, const QString &nom,
                          const QString &periode1, const QString &periode2, const QString &entete);

// The cells of a band cut into columns of these widths (0: what the others
// leave).
std::vector<QRectF> ColonnesBande(const QRectF &bande, const std::vector<qreal> &largeurs);

// The column header of a list part, set on the engine (so repeated on each
// page): each "|"-separated caption spread over three lines, bold and
// centred; three lines high plus 20.
void DefinirEnteteListe(TEtatPdf &etat, const std::vector<qreal> &largeurs, const QStringList &legendes);

// One row of a list part, 25 units high: the texts in their columns, the
// first in bold when premierGras, every one bold when toutGras; numbers
// centred from the third column on.
void ImprimerLigneListe(TEtatPdf &etat, const std::vector<qreal> &largeurs, const QStringList &textes, bool premierGras,
                        bool toutGras = false);

// One play or broadcast of a chronological part.
struct TLigneChronologique
{
    QString Nom;
    qint64 Date = 0;
    QString Auditeurs;
};

// The column header (only when there are rows) and the rows of a
// chronological part: "Date" (100 units), "Heure" (100), the name column
// (the rest) and, with avecAuditeurs, "Auditeurs" (130). The date shows on
// the first row of a day and on the first row of each page.
void ImprimerChronologie(TEtatPdf &etat, const QString &legendeNom, const std::vector<TLigneChronologique> &lignes,
                         bool avecAuditeurs);

// What both reports keep of what they were asked and count as they go.
struct TRapportCommun
{
    QString Filtre; // the period condition on TH.date (parameters ?2 and ?3), empty for the whole history
    qint64 Debut = 0;
    qint64 Fin = 0;
    qint64 PremiereDiffusion = 0;
    qint64 DerniereDiffusion = 0;
    QString NomRadio;
    QString URL;
    QString Responsable;
    QString Mail;
    QString Telephone;
    QString Commentaire;
    qint64 CumulAuditeurs = 0;
    qint64 CumulDiffusions = 0;

    // The rows read span known dates: the title band shows them.
    bool AvecPeriode() const { return PremiereDiffusion != 0 && DerniereDiffusion != 0; }
};

// The shared part of r from p: the period (the whole history when it does
// not hold), its condition, and the station's details trimmed.
void PreparerRapport(TRapportCommun &r, const TParametresRapport &p);

// The footer and the title band of a report headed by the text numbered
// legende and the station's name: the name, the span of the rows read when
// they have one, and the first list's heading (entete; empty: none). Returns
// the report's title, the footer's left text.
QString OuvrirRapport(TEtatPdf &etat, const TParametresRapport &p, const TRapportCommun &r, int legende,
                      const QString &nom, const QString &entete);

// The closing band, then the document at p.Chemin with its information (nom
// as its subject); true when it was written.
bool FermerRapport(TEtatPdf &etat, const TParametresRapport &p, const TRapportCommun &r, const QString &titre,
                   const QString &nom);

// --- The artist report --------------------------------------------------------------------

// The report's parameters and running totals.
struct TRapport : TRapportCommun
{
    QString Artiste;
    qint64 IdArtiste = 0;
    qint64 CumulDuree = 0;
};

class TFicheExporterArtiste final
{
public:
    // Writes the PDF at p.Chemin; true when it was written. An unknown
    // artist, a database error or a file that cannot be written give false
    // and no file. Runs on any thread over the program's connection.
    bool GenererRapport(const TParametresRapport &p);

    TRapport Rapport;

private:
    struct TLigneGlobale
    {
        QString Titre;
        qint64 Diffusions = 0;
        qint64 Duree = 0;
        qint64 Auditeurs = 0;
    };
    struct TLigneDetail
    {
        QString Titre;
        qint64 Date = 0;
        qint64 Auditeurs = 0;
    };

    void lireDonnees(int options);
    bool MettreEnPage(const TParametresRapport &p);

    bool m_globalOuvert = false;
    bool m_detailOuvert = false;
    std::vector<TLigneGlobale> m_global;
    std::vector<TLigneDetail> m_detail;
};

// --- The report worker ----------------------------------------------------------------------

class TThreadRapportArtisteAnnonceur final : public TThreadTravail
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TThreadRapportArtisteAnnonceur)

public:
    // The report to build, called with the options made positive.
    using Constructeur = std::function<bool(const TParametresRapport &p)>;

    // p.Options positive: an artist report (the history is cleaned of its
    // repeated rows first); negative: an advertiser report. terminer runs on
    // the main thread with the result once the busy flag is cleared.
    TThreadRapportArtisteAnnonceur(TParametresRapport p, Constructeur rapport, std::function<void(bool)> terminer);

    bool EnCours() const { return m_enCours; }
    bool Resultat() const { return m_resultat; }

protected:
    void Executer() override;

private:
    const TParametresRapport m_parametres;
    const Constructeur m_rapport;
    const std::function<void(bool)> m_terminer;
    std::atomic<bool> m_enCours{true};
    std::atomic<bool> m_resultat{false};
};

// --- The page's core ----------------------------------------------------------------------

struct TReglagesRapportArtiste
{
    QString Artiste;               // "Rapport artiste Artiste"
    bool Global = true;            // "Rapport artiste Global"
    bool Detail = true;            // "Rapport artiste Détail"
    bool Saut = false;             // "Rapport artiste Saut"
    bool HistoriqueComplet = true; // "Rapport artiste Historique Complet"
    qint64 Debut = 0;              // "Rapport artiste Début" (date plus time, local Unix)
    qint64 Fin = 0;                // "Rapport artiste Fin"
    QString Commentaire;           // "Rapport artiste Commentaire", at most 255 characters
};

inline constexpr int kLongueurCommentaireRapport = 255;

TClesConfiguration ClesConfigurationRapportArtiste(TReglagesRapportArtiste &r);

// A moment key of a report page: date plus time, today 00:00 when never
// stored.
TCleConfiguration CleMomentRapport(const QString &cle, qint64 &cible);

// Lives on the main thread; its signal is emitted there.
class TRapportArtiste final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TRapportArtiste)

public:
    TRapportArtiste();

    TReglagesRapportArtiste Reglages;
    EmplacementThread<TThreadRapportArtisteAnnonceur> ThreadRapportArtiste;
    // The artist names for the page's combo (kind 0), started with the run.
    TRechercheNoms RechercheArtistes;

    // Starts the report after releasing the previous one; false when it
    // could not start.
    bool Generer(const TParametresRapport &p);
    // A report is being built.
    bool Occupe() const;

signals:
    void RapportTermine(bool resultat, const QString &chemin);
};

} // namespace ondi
