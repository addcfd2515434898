// The per-advertiser PDF report (its campaigns with their broadcasts and
// listeners, then its history, its programme or a period in detail), built
// by the report worker of the per-artist report, and the core of the tab
// "Rapports par annonceur" with its settings and its "Générer" rule.
#pragma once

#include "foundation/configuration_keys.h"
#include "foundation/workers.h"
#include "history/artist_report.h"
#include "history/name_search.h"

#include <QObject>
#include <QString>

#include <vector>

namespace ondi {

// The detailed parts chosen: Periode alone, or Historique, Programmation or
// both; none without "Rapport détaillé".
struct TDetailsRapportAnnonceur
{
    bool Historique = false;
    bool Programmation = false;
    bool Periode = false;
};

// The tab's choices as "Générer" reads them.
struct TChoixRapportAnnonceur
{
    bool Global = true;        // "Rapport global"
    bool Detail = true;        // "Rapport détaillé"
    bool ParPeriode = false;   // the period option (else the sections option)
    bool Historique = true;    // "Historique"
    bool Programmation = true; // "Programmation"
};

TDetailsRapportAnnonceur DetailsRapportAnnonceur(const TChoixRapportAnnonceur &c);
// "Générer" is enabled: the name is one of the combo's items, no report is
// being built, and a part is chosen (a detailed part needs the period option,
// or the sections option with one of its boxes).
bool GenerationAnnonceurPossible(const TChoixRapportAnnonceur &c, bool nomConnu, bool occupe);

class TFicheExporterAnnonceur final
{
public:
    struct TRapport : TRapportCommun
    {
        QString Annonceur;
        qint64 IdAnnonceur = 0;
        TDetailsRapportAnnonceur Details;
    };

    // Writes the PDF at p.Chemin (p.Options 1 campaign list, 2 details, 3
    // both); true when it was written. Only the self-promotion label
    // (LibelleAutopromotion) selects the self-promotion campaigns; another
    // name that matches no advertiser gives false. legendeProgrammation is
    // the programme page's caption, which heads the programme part.
    bool GenererRapport(const TParametresRapport &p, const TDetailsRapportAnnonceur &details,
                        const QString &legendeProgrammation);

    TRapport Rapport;

private:
    struct TCampagne
    {
        QString Nom;
        qint64 Diffusions = 0;
        qint64 Auditeurs = 0;
    };
    struct TLigne
    {
        QString Campagne;
        qint64 Date = 0;
        qint64 Auditeurs = 0;
    };

    void lireDonnees(int options, qint64 maintenant);
    bool MettreEnPage(const TParametresRapport &p, const QString &legendeProgrammation);

    bool m_campagnesOuvert = false;
    bool m_historiqueOuvert = false;
    bool m_secondOuvert = false;
    std::vector<TCampagne> m_campagnes;
    std::vector<TLigne> m_historique;
    std::vector<TLigne> m_second;
};

// --- The tab's core -----------------------------------------------------------------------

struct TReglagesRapportAnnonceur
{
    QString Annonceur; // "Publicités rapport Annonceur"
    qint64 Debut = 0;  // "Publicités rapport Annonceur Début" (date plus time)
    qint64 Fin = 0;    // "Publicités rapport Annonceur Fin"
    TChoixRapportAnnonceur
        Choix;           // "... par période", "... Historique", "... Programmation", "... Global", "... Detail"
    bool Saut = false;   // "Publicités rapport Annonceur Saut"
    QString Commentaire; // "Publicités rapport Annonceur Commentaire", at most 255 characters
};

TClesConfiguration ClesConfigurationRapportAnnonceur(TReglagesRapportAnnonceur &r);

// Lives on the main thread; its signal is emitted there.
class TRapportAnnonceur final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TRapportAnnonceur)

public:
    TRapportAnnonceur();

    TReglagesRapportAnnonceur Reglages;
    EmplacementThread<TThreadRapportArtisteAnnonceur> ThreadRapportAnnonceur;
    // The advertiser names for the tab's combo (kind 1), started with the run.
    TRechercheNoms RechercheAnnonceurs;

    // Starts the report (p.Options positive as chosen) after releasing the
    // previous one; false when it could not start.
    bool Generer(TParametresRapport p, const TDetailsRapportAnnonceur &details, const QString &legendeProgrammation);
    bool Occupe() const;

signals:
    void RapportTermine(bool resultat, const QString &chemin);
};

} // namespace ondi
