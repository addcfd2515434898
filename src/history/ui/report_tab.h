// What the per-artist and per-advertiser report tabs share: the name combo
// filled by its search, the two options (the period's caption, a click on
// one of the period's captions or pickers chooses it), the report's parts,
// the comment and "Générer" with its dialogs. Each tab lays the controls out,
// keeps its settings and hands the report to its own core.
//
// Main thread only.
#pragma once

#include "foundation/ui/caption_table.h"
#include "foundation/ui/report_controls.h"
#include "history/artist_report.h"

#include <QList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QCompleter;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace ondi {

class TRechercheNoms;

class TOngletRapport : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TOngletRapport)

public:
    // How one tab names its controls and which texts it shows.
    struct TForme
    {
        QString Prefixe; // every control's name starts with it
        QString Liste;   // the name combo's name, after the prefix
        int Lignes = 8;  // the combo drops down this many lines; the search asks for as many names
        int Du = 0;      // the texts' numbers
        int Au = 0;
        int Global = 0;
        int Detail = 0;
        int Saut = 0;
        int Commentaire = 0;
        int Generer = 0;
    };
    // What the controls show first: the tab's settings.
    struct TValeurs
    {
        QString Nom;
        bool ParPeriode = false;
        qint64 Debut = 0;
        qint64 Fin = 0;
        bool Global = true;
        bool Detail = true;
        bool Saut = false;
        QString Commentaire;
    };

    // --- What the tab asks of the rest of the program ---
    std::function<TStationRapport()> Station;
    std::function<void()> AfficherOptions;
    std::function<void(QWidget *parent, bool resultat, const QString &chemin)> AfficherFin;
    // Local Unix seconds; the clock when not set.
    std::function<qint64()> Maintenant;

    QPushButton *Generer() const { return m_generer; }

    // A click on a caption of the period or on one of its pickers: the
    // period is chosen, with the dates it shows.
    void ChoisirPeriode();

protected:
    // recherche must outlive the tab. The controls are made with their
    // values and wired; the tab lays them out and calls Inscrire last.
    TOngletRapport(TRechercheNoms &recherche, const TForme &forme, const TValeurs &valeurs, QWidget *parent);

    // The controls' values into the tab's settings.
    virtual void ecrireReglages() = 0;
    // "Générer" and the controls that hang on the choices.
    virtual void actualiserBoutons() = 0;
    // Starts the report; false when it could not start.
    virtual bool lancer(const TParametresRapport &p) = 0;

    // The period's captions and pickers, then a stretch.
    void placerPeriode(QHBoxLayout *ligne) const;
    // The comment's caption and memo, then "Générer" at the right: the end
    // of the tab.
    void placerCommentaire(QVBoxLayout *disposition) const;
    // The texts in place now and with each language, then ensuite; the
    // construction ends.
    void inscrire(std::function<void()> ensuite = {});

    // The handlers the tabs share.
    void nomChange();
    // The names just found drop down under the field being typed in.
    void proposerNoms();
    void periodeChange(bool debut);
    void genererClick();
    void terminer(bool resultat, const QString &chemin);

    bool eventFilter(QObject *objet, QEvent *evenement) override;

    TRechercheNoms &m_recherche;
    bool m_chargement = true;
    QString m_dossierPdf;
    TLegendes m_legendes;

    QComboBox *m_noms = nullptr;
    QCompleter *m_completion = nullptr;
    QRadioButton *m_option1 = nullptr;
    QRadioButton *m_option2 = nullptr;
    TPeriodeControles m_periode;
    QList<QLabel *> m_legendesPeriode;
    // The captions and pickers of the period, each with its inner widgets.
    QList<QObject *> m_cliquesPeriode;
    QCheckBox *m_global = nullptr;
    QCheckBox *m_detail = nullptr;
    QCheckBox *m_saut = nullptr;
    QLabel *m_legendeCommentaire = nullptr;
    QPlainTextEdit *m_commentaire = nullptr;
    QPushButton *m_generer = nullptr;
};

} // namespace ondi
