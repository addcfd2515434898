// The pages "Programmation" (PagePubProgrammation: the planned breaks up to
// the planning horizon) and "Historique" (the aired breaks with their
// listeners) of the advertising tool. Both show their tree in a QTreeView
// that keeps its expansion, selection and top row across rebuilds, share
// the popup PopupMenuPublicites, export their tree as text and delete the
// rows behind the selection.
#pragma once

#include "advertising/ad_trees.h"
#include "foundation/ui/caption_table.h"

#include <QList>

#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeView;

namespace ondi {

class TModeleArbrePublicites;
class TPlanificationPublicites;

class TPageArbrePublicites : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageArbrePublicites)

public:
    // Hooks (optional): the clock.
    std::function<qint64()> Maintenant;
    // The main clock runs: a change of language then rebuilds the tree
    // (before, only its texts are written again). Unset: it runs.
    std::function<bool()> HorlogeActive;

    TArbrePublicites &arbre() { return m_arbre; }
    TModeleArbrePublicites *modele() const { return m_modele; }
    QTreeView *vue() const { return m_vue; }

    // The text the export writes: mode 0 the whole tree, 2 the selection.
    QString TexteExport(int mode);
    // MenuItemPublicites_SupprimerClick: asks STRING631, then deletes.
    void MenuItemPublicites_SupprimerClick();
    // Shows the popup at pos (viewport coordinates) as a right click does.
    QMenu *PopupMenuPublicites();

signals:
    // A double click on a spot.
    void AfficherCampagne(qint64 idCampagne);

protected:
    TPageArbrePublicites(bool historique, TPlanificationPublicites &planification, QWidget *parent);

    qint64 maintenant() const;
    // Rebuilds the tree with the view's state kept.
    void reconstruire(const std::function<void()> &construire);
    virtual void rafraichir() = 0;
    virtual void apresSuppression() = 0;
    void exporter(int mode);
    QPushButton *bouton(const QString &nom, int numero);
    QLabel *etiquette(int numero, QWidget *buddy);
    // The texts of the language, and the tree written again on a change.
    void inscrireTextes();

    bool eventFilter(QObject *objet, QEvent *evenement) override;

    TPlanificationPublicites &m_planification;
    TArbrePublicites m_arbre;
    TModeleArbrePublicites *m_modele = nullptr;
    QTreeView *m_vue = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_monter = nullptr;
    QAction *m_descendre = nullptr;
    QAction *m_supprimer = nullptr;
    QAction *m_recalculer = nullptr;
    QAction *m_logos = nullptr;
    QAction *m_exporter = nullptr;
    TLegendes m_legendes;
    QList<std::pair<QAction *, int>> m_actions;

private:
    void memoriserVue();
    void restaurerVue();
    void preparerMenu();
    void deplacer(bool monter);
    void recalculerJours();
};

class TPagePubProgrammation final : public TPageArbrePublicites
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPagePubProgrammation)

public:
    explicit TPagePubProgrammation(TPlanificationPublicites &planification, QWidget *parent = nullptr);

    // Rebuilds the tree; the tab image follows.
    void ConstruireArbreProgrammation();
    // The aired break leaves the tree (its state kept).
    void EcranDiffuse(qint64 ecran);
    int ImageOnglet() const { return m_image; }
    // The planner's image (7 while a request is pending or runs).
    void DefinirImageOnglet(int image);

    QPushButton *Publicites_Programmation_Recalculer = nullptr;
    QSpinBox *Publicites_Programmation_Recalculer_Jours = nullptr;

signals:
    void ImageOngletChange(int image);

protected:
    void rafraichir() override { ConstruireArbreProgrammation(); }
    void apresSuppression() override;

private:
    void Publicites_Programmation_Recalculer_JoursClick(int jours);

    int m_image = kImageCorrect;
    int m_jours = 0;
    qint64 m_dernierEcranDiffuse = 0;
};

class TPagePubHistorique final : public TPageArbrePublicites
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPagePubHistorique)

public:
    explicit TPagePubHistorique(TPlanificationPublicites &planification, QWidget *parent = nullptr);

    void ConstruireArbreHistoriquePublicites();
    // The purge button, then the history in "today" mode.
    void ActualiserHistoriquePublicites();
    // Asks STRING632, then purges.
    void Publicites_Historique_ViderClick();

    QRadioButton *Publicites_Historique_Affichage1 = nullptr;
    QRadioButton *Publicites_Historique_Affichage2 = nullptr;
    QDateEdit *Publicites_Historique_Affichage2Date = nullptr;
    QSpinBox *Publicites_Historique_NbJours = nullptr;
    QPushButton *Publicites_Historique_Vider = nullptr;

protected:
    void rafraichir() override { ActualiserHistoriquePublicites(); }
    void apresSuppression() override { ActualiserHistoriquePublicites(); }

private:
    void lireReglages();
};

} // namespace ondi
