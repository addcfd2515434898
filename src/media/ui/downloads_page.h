// The "Téléchargements" page: the scheduled downloads in a list, the editor
// of the selected one with the previews of its expanded address and file
// name, its start/stop button and progress bar, the page's journal and the
// download alert group. The scheduling itself is TTelechargementsPlanifies.
#pragma once

#include "foundation/script_request.h"
#include "media/scheduled_downloads.h"
#include "media/ui/downloads_adapter.h"
#include "foundation/ui/caption_table.h"
#include "foundation/ui/list_painter.h"

#include <QWidget>

class QAction;

#include <functional>
#include <memory>

namespace ondi {

// How a line of the list is drawn: the selected line on yellow; the text red
// for a failed download, blue for a running one, black otherwise.
class TDessinTelechargements final : public TDessinListe
{
    Q_OBJECT

public:
    TDessinTelechargements(const TTelechargementsPlanifies &planifies, QObject *parent = nullptr);

private:
    void habiller(int ligne, Apparence &a) const override;

    const TTelechargementsPlanifies &m_planifies;
};

class TPageTelechargements final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageTelechargements)

public:
    // The page edits the downloads of planifies and the alert settings,
    // which must outlive it.
    TPageTelechargements(TTelechargementsPlanifies &planifies, TParametresAlerteTelechargement &alerte,
                         QWidget *parent = nullptr);
    ~TPageTelechargements() override;

    // Where a new download's file goes first; replaced by the tests.
    std::function<QString()> dossierBureau;

    const TChampsTelechargements &champs() const { return m_champs; }
    TEditeurListe &editeur() { return *m_editeur; }

    // The handlers.
    bool Telechargements_ValiderClick();
    void Telechargements_SupprimerClick();
    void Telechargements_DupliquerClick();
    void Telechargements_TestClick();
    void Telechargements_SourceChange(bool parUtilisateur);
    void Telechargements_NomChange();
    void Telechargements_Date_DebutChange(bool debut);
    void Telechargements_DateClick();
    void Telechargements_RepertoireChange();
    void Telechargements_ViderClick();
    // "Initialiser le fichier" of the folder's menu: possible when the
    // download's file path in its folder is a valid one.
    bool InitialisationFichierPossible() const;
    void InitialiserFichierClick();
    void Telechargements_AlertesPHPClick();
    void AfficherEtatTelechargement();

    // For the adapter.
    bool enregistrerTelechargement();
    void appliquerBoutons();

signals:
    // "PHP...": the companion script to show.
    void afficherScript(const TDemandeScript &demande);

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void construire();
    // The captions, hints and items from the language in force.
    void appliquerTextes();
    QWidget *construirePanel();
    QWidget *construireAlertes();
    // The item in the panel, or null.
    TIndyDownloadableFileAdvanced *element() const;
    // The unsaved edits of the panel: Yes saves them, No drops them (the
    // item shown again), Cancel stops; false for Cancel or a refused save.
    bool traiterModifications(bool relireSurNon);

    TTelechargementsPlanifies &m_planifies;
    TParametresAlerteTelechargement &m_alerte;
    TChampsTelechargements m_champs;
    TLegendes m_textes;
    std::unique_ptr<TAdaptateurTelechargements> m_adaptateur;
    std::unique_ptr<TEditeurListe> m_editeur;
};

} // namespace ondi
