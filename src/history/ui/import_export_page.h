// The page "Import/Export" of the titles database, the progress and stop
// controls of the maintenance worker on both pages, the files dropped on
// the titles page, and the titles grid shown on an imported title.
//
// Main thread only.
#pragma once

#include "foundation/ui/caption_table.h"
#include "history/playlist_maintenance.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <utility>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace ondi {

class TPagePlaylist;

class TPageImportExport final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageImportExport)

public:
    // The settings outlive the page; the page edits them in place.
    explicit TPageImportExport(TReglagesImportExport &reglages, QWidget *parent = nullptr);

    // --- What the page asks (each optional) ---
    // The titles grid is not suspended / has rows.
    std::function<bool()> GrilleActive;
    std::function<bool()> GrilleALignes;
    // Starts operation 0 or 1.
    std::function<void(const TRequeteMaintenance &)> Lancer;

    // The settings into the controls (after they were read).
    void Charger();
    void ActualiserBoutons();
    // "Exporter" (false) and "Importer" (true).
    void PlaylistIE_ExporterClick(bool importer);
    // The import's progress, and its end.
    void MontrerProgression(int avancement, int total, const QString &libelle);
    void CacherProgression();
    bool ProgressionVisible() const;

signals:
    // PlaylistIE_StopperCalcul: the import stops at once.
    void Arreter();

private:
    void construire();
    void enregistrer();
    qint64 moment(const QDateEdit *date, const QTimeEdit *heure) const;
    void placerMoment(QDateEdit *date, QTimeEdit *heure, qint64 moment);
    void periodeModifiee(bool debut);

    TReglagesImportExport &m_reglages;
    QCheckBox *m_titres = nullptr;
    QRadioButton *m_complet = nullptr;
    QRadioButton *m_prets = nullptr;
    QCheckBox *m_historique = nullptr;
    QRadioButton *m_historiqueComplet = nullptr;
    QRadioButton *m_periode = nullptr;
    QDateEdit *m_date1 = nullptr;
    QTimeEdit *m_heure1 = nullptr;
    QDateEdit *m_date2 = nullptr;
    QTimeEdit *m_heure2 = nullptr;
    QLineEdit *m_fichier = nullptr;
    QPushButton *m_choisir = nullptr;
    QPushButton *m_exporter = nullptr;
    QPushButton *m_importer = nullptr;
    QProgressBar *m_progression = nullptr;
    QLabel *m_libelle = nullptr;
    QPushButton *m_stop = nullptr;
    TLegendes m_legendes;
    bool m_chargement = false;
};

// Plugs the maintenance worker into the titles page and the import page:
// the grid's batch items start it, its progress shows on the page
// concerned, its end resumes the grid and selects the title; the files
// dropped on the grid (or on the empty page) complete or create titles.
// Call before the titles page is opened.
void RelierMaintenancePlaylist(TPagePlaylist &playlist, TPageImportExport &page, TMaintenancePlaylist &maintenance);

// After a title file was imported: the grid queried again on that title,
// the pages turned to it, the title selected.
void AfficherTitreImporte(TPagePlaylist &playlist, qint64 titreId);

} // namespace ondi
