// The main window's tray icon: its pictures and tooltip, its menu, its
// clicks, the animation the main clock asks for while long operations run,
// and what the window selects when it comes back from the tray.
#include "foundation/texts.h"
#include "foundation/ui/caption_table.h"
#include "history/intro_counters.h"
#include "shell/main_clock.h"
#include "shell/ui/main_window.h"
#include "shell/ui/options_page.h"
#include "shell/ui/shortcut_options.h"
#include "shell/ui/tray_icon.h"
#include "shell/version_exchange.h"

#include <QAction>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QTabWidget>

Q_LOGGING_CATEGORY(lcFenetrePlateau, "ondivelkaster.window.tray", QtInfoMsg)

namespace ondi {

void TFicheOndivelkaster::creerIconePlateau() {
  m_picone = new TPiconeBarreTache(this);
  // Closing the window leaves the program running in the tray until the
  // quit command switches this off.
  m_picone->ReduireSiFin = true;
  m_picone->DefinirImageList(PetiteIcone());
  m_picone->DefinirHint(windowTitle());
  connect(m_picone, &TPiconeBarreTache::OnMouseUp, this,
          &TFicheOndivelkaster::PiconeMouseUp);
  Modificateurs = [] { return QGuiApplication::queryKeyboardModifiers(); };

  // PopupMenu1. The publisher's site, which this desktop has no system
  // menu to carry, comes first; greyed in a build without its address.
  auto *menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("PopupMenu1"));
  TLegendes &legendes = TLegendes::Pour(menu);
  QAction *site = menu->addAction(QString(), this, [this] {
    if (m_pages.Options)
      m_pages.Options->LabelTutorielClick();
  });
  legendes.Legende(site, 109);
  site->setObjectName(QStringLiteral("MenuSiteWeb"));
  site->setEnabled(!AdressesEditeurConstruction().Site.isEmpty());
  menu->addSeparator();
  QAction *ouvrir = legendes.Legende(
      menu->addAction(QString(), this, &TFicheOndivelkaster::MenuOuvrirClick),
      112);
  ouvrir->setObjectName(QStringLiteral("MenuOuvrir"));
  menu->setDefaultAction(ouvrir);
  menu->addSeparator();
  // The counters window, shown or hidden; the item follows the option.
  TCompteursIntro &compteurs = m_programme.Compteurs();
  QAction *compteARebours = legendes.Legende(
      menu->addAction(QString(), this,
                      [&compteurs] {
                        compteurs.DefinirVisible(!compteurs.Reglages.Visible);
                      }),
      113);
  compteARebours->setObjectName(QStringLiteral("CompteARebours"));
  compteARebours->setCheckable(true);
  compteARebours->setChecked(compteurs.Reglages.Visible);
  connect(&compteurs, &TCompteursIntro::VisibiliteChangee, compteARebours,
          &QAction::setChecked);
  menu->addSeparator();
  menu->addAction(legendes.Legende(m_raccourcis->Lancer, 114));
  menu->addAction(legendes.Legende(m_raccourcis->Icone, 115));
  menu->addSeparator();
  QAction *quitter = legendes.Legende(
      menu->addAction(QString(), this, [this] { QuitterClick(); }), 116);
  quitter->setObjectName(QStringLiteral("MenuQuitter"));
  legendes.Inscrire(menu);
  connect(menu, &QMenu::aboutToShow, this,
          &TFicheOndivelkaster::PopupMenu1Popup);
  m_picone->DefinirMenuPop(menu);

  // The main clock turns the long operations into pictures in turn.
  THorlogePrincipale &horloge = m_programme.HorlogePrincipale();
  connect(&horloge, &THorlogePrincipale::DefinirOrdreImagesPlateau, m_picone,
          [picone = m_picone](const QString &ordre) {
            try {
              picone->DefinirOrdreImageListAffiche(ordre);
            } catch (const ExceptionNumsImageLIstAffiche &e) {
              qCWarning(lcFenetrePlateau).noquote() << e.what();
            }
          });
  connect(&horloge, &THorlogePrincipale::DefinirAnimationPlateau, m_picone,
          &TPiconeBarreTache::DefinirAnimation);
}

bool TFicheOndivelkaster::ApplicationCachee() const {
  return m_picone && m_picone->ApplicationCachee();
}

void TFicheOndivelkaster::PopupMenu1Popup() {
  auto *quitter = findChild<QAction *>(QStringLiteral("MenuQuitter"));
  if (!quitter)
    return;
  const bool shift = Modificateurs && (Modificateurs() & Qt::ShiftModifier);
  quitter->setEnabled(!m_programme.ReglagesShell().OptionShift || shift);
}

void TFicheOndivelkaster::MenuOuvrirClick() {
  const bool visible = isVisible();
  m_picone->MontrerApplication();
  // Back from the tray while a new version is announced: its notice first.
  if (!visible && m_classeurBas && m_programme.MiseAJourInfos().NoticeVisible())
    m_classeurBas->setCurrentIndex(0);
}

void TFicheOndivelkaster::PiconeMouseUp(Qt::MouseButton bouton) {
  if (bouton == Qt::LeftButton)
    MenuOuvrirClick();
}

void TFicheOndivelkaster::selectionnerEnCours() {
  for (const auto &selectionner : m_pages.SelectionnerEnCours)
    selectionner();
}

} // namespace ondi
