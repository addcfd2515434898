// The graph jobs: one worker computes a day's curves, day after day, and
// either hands them to a screen chart or writes each day's file (picture or
// CSV), which the web upload then posts. Four slots, one per mode:
// 0 the archive, 1 and 2 the screen charts, 3 the web upload.
#pragma once

#include "audience/audience_curves.h"
#include "audience/chart_painter.h"
#include "foundation/workers.h"

#include <QString>

#include <atomic>
#include <functional>

namespace ondi {

enum : int { kModeArchive = 0, kModeGraphique1 = 1, kModeGraphique2 = 2, kModeUpload = 3 };
inline constexpr int kNombreThreadsGraphique = 4;
inline constexpr int kDelaiLectureUploadMs = 5000;

// One graph request: the days, the server and, for files, where and how.
struct TInfosGraphiquesMini
{
    qint64 PremierJour = -1; // local Unix seconds of the first day; -1: nothing
    qint64 Fin = -1;         // the last moment
    int Serveur = -1;        // index in the servers, -1 for all
    QString Dossier;         // empty for a screen chart
    QString NomFichier;      // the file-name pattern
    QString TypeFichier;     // "GIF", "PNG", "JPG", "BMP", "WMF" or "CSV"
    bool CourbeUnique = false;
    bool CourbeLissee = false;
    int Largeur = 800;
    int Hauteur = 600;
};

// The path of a day's file: the folder, "/", the pattern expanded for the
// day with the type as extension.
QString CheminFichierGraphique(const QString &dossier, const QString &modele, const QString &type, qint64 jour);

class TThreadGraphique final : public TThreadTravail
{
public:
    struct TParametres
    {
        int Mode = kModeGraphique1;
        TInfosGraphiquesMini Infos;
        qint64 ServeurId = -1; // -1 for all
        QString NomServeur;
        QString Fond;              // the background picture's path
        bool Transparent = false;  // GIF only
        bool AfficherPied = false; // chart 1's "Afficher record"
        QString URL;               // mode 3
        QString MotDePasse;        // mode 3: posted as "motdepasse" when set
        int DelaiLectureMs = kDelaiLectureUploadMs;
    };
    // On the main thread, through synchronous calls: each day's curves
    // (modes 1 and 2) or the end of each day's file (modes 0 and 3); then
    // the end of the job.
    using TRappelJour = std::function<void(TThreadGraphique &, qint64 jour, const TCourbesJour &courbes)>;
    using TRappelFin = std::function<void(TThreadGraphique &)>;

    TThreadGraphique(TParametres parametres, TRappelJour dessiner, TRappelFin terminer);

    const TParametres &Parametres() const { return m_parametres; }
    int Mode() const { return m_parametres.Mode; }
    bool Occupe() const { return m_occupe.load(); }
    // A day's drawing or writing failed (the job stopped there).
    bool ErreurEnregistrement() const { return m_erreurEnregistrement; }
    // Mode 3: an upload failed on the network (a retry comes sooner).
    bool EchecEnvoi() const { return m_echecEnvoi; }
    // Mode 3: the script answered something other than "ok".
    bool RefusEnvoi() const { return m_refusEnvoi; }
    int JoursTraites() const { return m_jours; }

    // The day's file posted as "archive" to the script; true when it
    // answered "ok" (any case). Throws ErreurHttp on a network failure.
    static bool EnvoyerFichier(const QString &url, const QString &chemin, const QString &motDePasse,
                               int delaiLectureMs);

protected:
    void Executer() override;

private:
    void executerCsv();
    void executerCourbes();
    bool envoyer(const QString &chemin);
    void jourFini(qint64 jour, const TCourbesJour &courbes);

    TParametres m_parametres;
    TRappelJour m_dessiner;
    TRappelFin m_terminer;
    std::atomic<bool> m_occupe{true};
    bool m_erreurEnregistrement = false;
    bool m_echecEnvoi = false;
    bool m_refusEnvoi = false;
    int m_jours = 0;
};

// The save of a chart on screen or of its day's rows: CSV from the day's
// rows, a picture of the content otherwise; the file's folder must exist.
// False on any failure, with the reason (the system's, or the database's) in
// erreur when there is one and erreur is given.
bool ExporterGraphique(qint64 jour, const TContenuGraphique &contenu, const QString &chemin, int hauteur, int largeur,
                       bool transparent, const QString &fond, const QString &type, QString *erreur = nullptr);

} // namespace ondi
