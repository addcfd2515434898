// The scheduled downloads: the stored list of downloads (list kind 2) as
// items of the downloads engine, started at their minute of the chosen
// weekdays, a failed run retried once after the settings' delay, every step
// journalled and the download alert raised when a retry or a run started by
// hand fails. Everything here runs on the main thread.
#pragma once

#include "audience/alert_settings.h"

#include "media/downloads.h"
#include "media/media_lists.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace ondi {

// One scheduled download: the engine's item over its stored record, which
// also holds the run's state (DernierDepart, DateEchec, Manuel, Relance).
class TIndyDownloadableFileAdvanced final : public TIndyDownloadableFile
{
public:
    // The engine's id is the row id, or a temporary one until the row is
    // saved; the target is the folder and the unexpanded name pattern.
    TIndyDownloadableFileAdvanced(TIndyDownloads &moteur, const TTelechargement &ligne);

    TTelechargement Ligne;
    QString URLEtendue; // the URL as expanded at the last start
};

// The download alert's boxes and address are the alert dispatcher's
// settings of its kind.
using TParametresAlerteTelechargement = TReglagesAlerte;

// The file name of a start: the trimmed name pattern, or else the URL
// pattern's part after its last "/", expanded at that moment (backslashes
// only removed, no extension).
QString NomFichierTelechargement(const QString &modeleURL, const QString &modeleNom, const QDateTime &maintenant);
// Both moments (local Unix seconds) above 0 and in the same minute.
bool MemeMinute(qint64 a, qint64 b);
// The address without the user name and password it may hold, for the
// journal and the alert.
QString URLSansIdentifiants(const QString &url);

class TTelechargementsPlanifies final : public QObject
{
    Q_OBJECT

public:
    // The stored list must outlive the object.
    explicit TTelechargementsPlanifies(TListe<TTelechargement> &liste, QObject *parent = nullptr);
    ~TTelechargementsPlanifies() override;

    // Now, as local Unix seconds (the tests give their own clock).
    std::function<qint64()> Maintenant;
    // The alert dispatcher (kind 2 here).
    std::function<void(bool fenetre, bool url, bool uneFois, const QList<QPair<QString, QString>> &paires, int type,
                       const QString &adresseUrl)>
        DeclencherAlerte;
    // The download alert's settings: the dispatcher's, once the program core
    // points this at them (a copy of its own until then).
    TReglagesAlerte AlerteLocale;
    TReglagesAlerte *Alerte = &AlerteLocale;
    int EcartTelechargements = 10; // minutes before a failed run is retried

    // The engine's items from the stored list (at start, after a load).
    void Charger();
    // The items back into the stored list, then the table (EnregistrerListe
    // of kind 2); the new rows' ids come back to their items. False when
    // the table could not be written.
    bool Enregistrer();

    TIndyDownloads &Moteur() { return m_moteur; }
    int Nombre() const { return m_moteur.Nombre(); }
    TIndyDownloadableFileAdvanced *Element(int index) const;

    // The path of an item's next start: its folder and NomFichierTelechargement.
    QString Chemin(const TIndyDownloadableFileAdvanced &e, qint64 maintenant) const;
    // Whether an item in that state is due at that moment (the schedule
    // alone: the path, scheme and Actif are checked by the timer).
    static bool Echu(const TTelechargement &ligne, quint8 etat, qint64 maintenant, int ecartMinutes);

    // Each second: starts what is due, in list order.
    void HorlogeTelechargementsTimer(qint64 maintenant);
    // The test button: starts the item by hand (no schedule, scheme or Actif
    // check) or, when it runs or its path is not valid, cancels it.
    void TesterOuStopper(int index);
    // A new item appended (not saved), a copy of an item appended inactive
    // and never started, an item removed (stopped, its ".part" deleted).
    TIndyDownloadableFileAdvanced *Ajouter(const TTelechargement &ligne);
    TIndyDownloadableFileAdvanced *Dupliquer(int index);
    void Supprimer(int index);

    // A failed item whose settings are saved again is cancelled first.
    void AnnulerEchec(TIndyDownloadableFileAdvanced &e);

    // The main clock's long operation: at least one item runs / stop them.
    bool TelechargementEnCours() const;
    void ArreterTelechargements();
    // At shutdown: every item stopped, its ".part" deleted.
    void Liberer();

signals:
    // A line for Telechargements_Memo (an empty one separates the runs).
    void Journal(const QString &texte);
    // An item's state or progress changed: the page refreshes its status
    // (AfficherEtatTelechargement) and repaints the list.
    void EtatChange(TIndyDownloadableFileAdvanced *element);

private:
    void lancer(TIndyDownloadableFileAdvanced &e, const QString &chemin, qint64 maintenant, bool manuel);
    void echec(TIndyDownloadableFileAdvanced &e);
    void journal(int texte, const QString &nom, const TIndyDownloadableFileAdvanced &e);
    qint64 maintenant() const;

    TListe<TTelechargement> &m_liste;
    TIndyDownloads m_moteur;
};

} // namespace ondi
