// The "Base de données" page: the snapshots kept beside the database, the
// copy of the database to a file, and the replacements of the database
// (restore, import, clearing, compaction), which all go through a restart:
// the request is written into the settings file and the next start carries
// it out before the database opens. The weekly backup's box and folder.
#pragma once

#include "foundation/ui/caption_table.h"
#include "foundation/ui/database_save.h"

#include <QMessageBox>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ondi {

struct TReglagesShell;

class TPageBaseDonnees final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageBaseDonnees)

public:
    // reglages holds the weekly backup's box and folder and outlives the page.
    explicit TPageBaseDonnees(TReglagesShell &reglages, QWidget *parent = nullptr);

    // What the page asks of the program; the restart defaults to
    // RedemarrerProgramme. Its boxes and file choosers go through Dialogues().
    std::function<bool()> EnregistrerParametres;
    std::function<bool()> PoserQuestionOperationLongues;
    // Called once the replacement really begins, after every question and
    // dialog: a Cancel before it leaves the long operations running.
    std::function<void()> ArreterOperationsLongues;
    std::function<void()> FermerDefinitivement;
    std::function<bool(const QString &parametres)> Redemarrer;

    // Renumbers the snapshots, takes a new one when asked and the database
    // changed since the newest, and lists them.
    void ActualiserInstantanes(bool avecNouveau);
    // The copy of the database to a chosen file; false when cancelled or failed.
    bool SauvegarderBaseDonnees();

    void Instantane_NouveauClick();
    void Instantane_SupprimerClick();
    void Instantane_RestaurerClick();
    void Options_ExporterClick();
    void Options_ImporterClick();
    void Options_CompacterClick();
    void Options_ViderClick();
    void Options_Option4RepertoireChange();
    void Options_Option4LabelClick();

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    // The page's boxes carry the application's name and the text without
    // the blank line it starts with.
    QMessageBox::StandardButton boite(QMessageBox::Icon icone, const QString &texte,
                                      QMessageBox::StandardButtons boutons);
    // The list pages' edits not yet validated, PoserQuestionOperationLongues,
    // then the backup offer: false stops.
    bool preparerRemplacement(bool offrirSauvegarde);
    // Refuses, with the error box, a file that is not a database of the
    // program or comes from a newer version.
    bool fichierAccepte(const QString &chemin);
    // The request for the next start, then the restart with "".
    void demanderRemplacement(const QString &chemin);
    void arreterOperationsLongues();
    bool confirmerRedemarrage();

    TReglagesShell &m_reglages;
    TLegendes m_legendes;
    QComboBox *m_liste = nullptr;
    QPushButton *m_nouveau = nullptr;
    QPushButton *m_supprimer = nullptr;
    QPushButton *m_restaurer = nullptr;
    QCheckBox *m_option4 = nullptr;
    QLabel *m_option4Label = nullptr;
    QLineEdit *m_option4Repertoire = nullptr;
};

} // namespace ondi
