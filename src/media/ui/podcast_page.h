// The podcast pages of the recording tool: "Podcast" (the transfer list
// Upload_Liste with its detail pages "Fichier" and "Paramètres FTP"),
// "Paramètres serveur FTP" with the podcast alert, the defaults pages
// "Podcasts émissions" and "Podcasts manuels", and the journal of the
// recordings and uploads with its "&Vider".
//
// The queue (TPodcasts) owns the transfers, the upload and the settings; the
// pages show and edit them. Settings are written into the queue's settings
// as they are edited.
#pragma once

#include "foundation/script_request.h"
#include "media/podcasts.h"
#include "foundation/ui/caption_table.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;
class QTimeEdit;

namespace ondi {

// The colours of a line of Upload_Liste: ground by state, selected or not
// (the text is blue).
QColor CouleurLignePodcast(int etat, bool selectionnee);

class TPagePodcasts final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPagePodcasts)

public:
    // podcasts must outlive the page. The list is shown at once.
    explicit TPagePodcasts(TPodcasts &podcasts, QWidget *parent = nullptr);
    // The alert's boxes as its settings now hold them (a one-shot alert
    // unchecks the boxes that fired).
    void ActualiserAlerte();
    ~TPagePodcasts() override;

    // The list from the queue, the row with that id selected (-1 keeps the
    // selection), then its details when they show another transfer or the
    // shown one has changed.
    void RemplirListe(qint64 selection = -1);
    // The details of a row (-1: none).
    void AfficherInfosPodcast(int index);
    int IndexSelectionne() const;

    void Upload_AjouterClick();
    void Upload_SupprimerClick();
    void Upload_Options1ValiderClick();
    void Upload_Options1InterrompreClick();
    void Upload_OptionsFichierChoixClick();
    void Upload_OptionsNomFTPChange();
    void Upload_OptionsNomFTPDblClick();
    void Upload_OptionsProgrammationMaintenantClick();
    void Podcast_JournalChange();
    void Podcast_JournalViderClick();

    std::function<qint64()> Maintenant; // local Unix seconds

    // The pages to place beside this one, built with it.
    QWidget *PageFTP() const { return m_pageFTP; }
    QWidget *PageEmissions() const { return m_pageEmissions; }
    QWidget *PageManuels() const { return m_pageManuels; }
    // The journal Podcast_Journal with its "&Vider"; whoever places the page
    // feeds the journal.
    QWidget *PageJournal() const { return m_pageJournal; }

signals:
    // "PHP..." of the alert: the companion script for the script viewer.
    void afficherScript(const TDemandeScript &demande);

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void construireListe();
    QWidget *construireFTP();
    // titre: the number of the page's title.
    QWidget *construireDefaut(const QString &prefixe, int titre, TReglagesPodcastDefaut &reglages);
    QWidget *construireJournal();
    // An MP3 to send, the chooser opened on dossier; empty when cancelled.
    QString choisirMP3(const QString &dossier);
    // The captions, hints and headers from the language in force.
    void appliquerTextes();
    // Every line's texts written again (the selection and details stay).
    void reecrireLignes();
    // A change of the queue; selection as for RemplirListe.
    void actualiserListe(qint64 selection);
    // An edit waits for "&Valider", or the keyboard is in the details.
    bool operateurSurDetails() const;
    void progression(qint64 id, qint64 position, qint64 total);
    void finEnvoi(qint64 id);
    void activerValider();
    void montrerProgression(bool visible);

    TPodcasts &m_podcasts;
    // The texts of this page (the pages beside it keep their own).
    TLegendes m_textes;
    bool m_chargement = false;
    // Set while the page's own store or addition runs: the queue's choice
    // of row is the operator's then.
    bool m_actionPage = false;
    // The transfer the details were filled from, as it was (Id -1: none).
    TPodcast m_affiche;
    qint64 m_total = 0;

    QTableWidget *m_liste = nullptr; // Upload_Liste
    QPushButton *m_ajouter = nullptr;
    QPushButton *m_supprimer = nullptr;
    QTabWidget *m_details = nullptr;
    QLineEdit *m_fichier = nullptr; // Upload_OptionsFichier
    QPushButton *m_choixFichier = nullptr;
    QLabel *m_taille = nullptr;
    QDateEdit *m_jour = nullptr;
    QTimeEdit *m_heure = nullptr;
    QPushButton *m_maintenant = nullptr;
    QLineEdit *m_repertoireFTP = nullptr; // Upload_OptionsRepertoireFTP
    QLineEdit *m_nomFTP = nullptr;        // Upload_OptionsNomFTP
    QPushButton *m_valider[2] = {};
    QPushButton *m_interrompre[2] = {};
    QLabel *m_progressionLabel[2] = {};
    QProgressBar *m_progression[2] = {};

    // Placed in another widget, they may go before this page does.
    QPointer<QWidget> m_pageFTP;
    QPointer<QWidget> m_pageEmissions;
    QPointer<QWidget> m_pageManuels;
    QPointer<QWidget> m_pageJournal;
    QPointer<QPlainTextEdit> m_journal;   // Podcast_Journal
    QPointer<QPushButton> m_journalVider; // Podcast_JournalVider
    QLineEdit *m_port = nullptr;          // FTP_Port
    QCheckBox *m_alerteFenetre = nullptr;
    QCheckBox *m_alerteURL = nullptr;
    QLabel *m_alerteFenetreLabel = nullptr;
    QLabel *m_alerteURLLabel = nullptr;
    QList<QPair<QLabel *, QCheckBox *>> m_legendes; // captions that toggle their box
};

} // namespace ondi
