// The intro-timing counters window: a small borderless window, on top of the
// others and without a taskbar button, that counts down the intro of the
// title on air and shows the next title's, each half coloured by the recent
// plays of its title or artist or by a running broadcast; it carries the
// ads icon with its balloon and the recording mark, and can be dragged and
// thrown. It lives for the whole run and is only shown or hidden.
//
// Wherever it is placed, dragged or thrown, and wherever its balloon opens,
// they lie whole within the work area of the monitor they are on (never
// under a panel, nor off a monitor smaller than its neighbour).
//
// Placing the window and moving the cursor need X11 (run on xcb); where the
// platform refuses, the window stays where the window manager puts it.
#pragma once

#include "foundation/ui/caption_table.h"
#include "history/intro_counters.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QTimer;

namespace ondi {

// The stored colour integers (red in the low byte) and Qt's colours.
QColor CouleurDepuisEntier(int valeur);
int EntierDepuisCouleur(const QColor &couleur);

class TFicheCompteurs final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFicheCompteurs)

public:
    explicit TFicheCompteurs(TCompteursIntro &compteurs, QWidget *parent = nullptr);
    ~TFicheCompteurs() override;

    // Now as local Unix seconds, for the background rule (the clock when
    // empty).
    std::function<qint64()> MaintenantUnix;

    void RafraichirCompteur(int slot);
    void AppliquerOptions();
    // Both halves take this background while a colour test button is held.
    void ApercuFond(int couleur);

    // The ads icon and its balloon (fed by the break driver).
    void AfficherIconePublicites(bool visible);
    void DefinirBullePublicites(const QString &titre, const QString &texte);
    void PublicitesMouseDown();
    // The recording mark, blinked by the main clock.
    void MontrerEnregistrement(bool visible);

    QWidget *Bulle() const { return m_bulle; }

protected:
    void showEvent(QShowEvent *evenement) override;
    void mousePressEvent(QMouseEvent *evenement) override;
    void mouseMoveEvent(QMouseEvent *evenement) override;
    void mouseReleaseEvent(QMouseEvent *evenement) override;
    void mouseDoubleClickEvent(QMouseEvent *evenement) override;
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void HorlogeTimer();
    void HorlogeDeplacementTimer();
    void suivreVisibilite(bool visible);
    void fermerBulle();
    void colorerMoities(const QColor &courant, const QColor &suivant);
    // Where the window goes when asked to lie at voulue: whole within the
    // work area of the monitor it lands on there (aire: that area, when it
    // is already known).
    QPoint dansSonAire(QPoint voulue, const QRect &aire = {}) const;

    TCompteursIntro &m_compteurs;
    TLegendes m_legendes;

    QFrame *m_panelOnAir = nullptr;
    QFrame *m_panelNext = nullptr;
    QLabel *m_onAir = nullptr;
    QLabel *m_tempsCurrent = nullptr;
    QLabel *m_next = nullptr;
    QLabel *m_tempsNext = nullptr;
    QLabel *m_recording = nullptr;
    QLabel *m_publicites = nullptr;
    QTimer *m_horloge = nullptr;
    QTimer *m_horlogeDeplacement = nullptr;
    QTimer *m_horlogeRepeindre = nullptr;

    QString m_titreBulle;
    QString m_texteBulle;
    QPointer<QWidget> m_bulle;

    // Dragging and throwing.
    bool m_glisser = false;
    bool m_modeGlissement = false;
    QPoint m_decalage;    // the cursor's offset to the window's corner
    QPoint m_echantillon; // the window's place at the last sample
    QPoint m_vitesse;     // the move between the last two samples (the throw)
    TGlissement m_glissement;
    QRect m_aireGlissement; // the work area the window was thrown on
};

} // namespace ondi
