// The window as a whole: caption texts, colour values, tab sizes, the pages'
// margins in their page controls, the wheel routing and the window's own
// keys.
#include "shell/settings.h"
#include "shell/ui/window_frame.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace ondi;

TEST(TitreFenetre, FollowsTheModeAndTheTrimmedStationName)
{
    const struct
    {
        int mode;
        const char *nom;
        const char *attendu;
    } cas[] = {
        {-1, "Radio X", "Ondivelkaster 1.2.3.4"}, {0, "  Radio X ", "Ondivelkaster 1.2.3.4 - Radio X"},
        {0, "", "Ondivelkaster 1.2.3.4"},         {0, "   ", "Ondivelkaster 1.2.3.4"},
        {1, "Radio X", "ODK - Radio X"},          {1, "", "Ondivelkaster 1.2.3.4"},
        {7, "Radio X", "ODK - Radio X"},          {-1, "", "Ondivelkaster 1.2.3.4"},
    };
    for (const auto &c : cas)
        EXPECT_EQ(TitreFenetre(c.mode, QString::fromUtf8(c.nom), "1.2.3.4"), QString::fromUtf8(c.attendu))
            << c.mode << " " << c.nom;
}

TEST(CouleurFenetre, IsBlueGreenRedFromTheHighByteDown)
{
    EXPECT_EQ(CouleurFenetre(4227327), QColor(255, 128, 64));
    EXPECT_EQ(EntierCouleurFenetre(QColor(255, 128, 64)), 4227327);
    for (int valeur : {0, 0xFF, 0xFF00, 0xFF0000, 0x123456, 0xFFFFFF})
        EXPECT_EQ(EntierCouleurFenetre(CouleurFenetre(valeur)), valeur) << valeur;
}

TEST(CouleurFenetre, ANegativeValueIsASystemColourOfThePalette)
{
    // The system colours are $FF000000 + their index; a palette of our own
    // shows each index reaches its role.
    QPalette palette = QGuiApplication::palette();
    const QPalette avant = palette;
    palette.setColor(QPalette::Active, QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::Active, QPalette::Highlight, QColor(4, 5, 6));
    palette.setColor(QPalette::Active, QPalette::Base, QColor(7, 8, 9));
    palette.setColor(QPalette::Active, QPalette::Window, QColor(10, 11, 12));
    QGuiApplication::setPalette(palette);
    const struct
    {
        quint32 valeur;
        QColor attendue;
    } cas[] = {
        {0xFF00000F, QColor(1, 2, 3)},    // button face
        {0xFF00000D, QColor(4, 5, 6)},    // highlight
        {0xFF000005, QColor(7, 8, 9)},    // window
        {0xFF000019, QColor(10, 11, 12)}, // no counterpart: the window's colour
    };
    for (const auto &c : cas)
        EXPECT_EQ(CouleurFenetre(int(c.valeur)), c.attendue) << std::hex << c.valeur;
    QGuiApplication::setPalette(avant);
    EXPECT_EQ(CouleurFenetre(4227327), QColor(255, 128, 64));
}

TEST(ClasseurPrincipal, TabSizesFollowTheIconFormat)
{
    EXPECT_EQ(TailleOngletsPrincipaux(kGrandesIcones), QSize(120, 70));
    EXPECT_EQ(TailleOngletsPrincipaux(kPetitesIcones), QSize(120, 47));
    EXPECT_EQ(TailleOngletsPrincipaux(kTexteSeul), QSize(0, 20));
    EXPECT_EQ(TailleIconeOnglets(kGrandesIcones), 48);
    EXPECT_EQ(TailleIconeOnglets(kPetitesIcones), 24);
    EXPECT_EQ(TailleIconeOnglets(kTexteSeul), 0);

    // The bar itself: a stored "7" reads as large icons.
    TClasseurPrincipal classeur;
    for (int i = 0; i < 3; ++i)
        classeur.addTab(new QWidget, QStringLiteral("Page %1").arg(i));
    const struct
    {
        int stocke;
        int largeur, hauteur;
    } formats[] = {{0, 120, 70}, {1, 120, 47}, {7, 120, 70}};
    for (const auto &f : formats) {
        classeur.Barre()->DefinirFormat(FormatIconesLu(f.stocke));
        EXPECT_EQ(classeur.Barre()->tabSizeHint(1), QSize(f.largeur, f.hauteur)) << f.stocke;
    }
    classeur.Barre()->DefinirFormat(kTexteSeul);
    EXPECT_EQ(classeur.Barre()->tabSizeHint(1).height(), 20);
    EXPECT_EQ(classeur.Barre()->iconSize(), QSize(0, 0));
    EXPECT_GT(classeur.Barre()->tabSizeHint(1).width(), 0) << "as wide as the caption";
    EXPECT_TRUE(classeur.Barre()->isMovable());
}

TEST(ResserrerPages, PagesAndTheirGroupBoxesComeCloseToTheirFrameEvenNeverShown)
{
    // The first page is shown; the second, the tallest, never is; the third
    // is laid out with no margin at all. Each box stands in a column of its
    // page.
    QTabWidget classeur;
    QList<QWidget *> cadres;
    for (int i = 0; i < 2; ++i) {
        auto *page = new QWidget;
        auto *groupe = new QGroupBox(QStringLiteral("Groupe"), page);
        auto *contenu = new QWidget;
        contenu->setMinimumHeight(100 + 200 * i);
        (new QVBoxLayout(groupe))->addWidget(contenu);
        auto *colonne = new QVBoxLayout;
        colonne->addWidget(groupe);
        (new QHBoxLayout(page))->addLayout(colonne);
        classeur.addTab(page, QStringLiteral("Page %1").arg(i));
        cadres << page << groupe;
    }
    auto *serree = new QWidget;
    auto *dispositionSerree = new QVBoxLayout(serree);
    dispositionSerree->setContentsMargins(0, 0, 0, 0);
    dispositionSerree->addWidget(new QLineEdit);
    classeur.addTab(serree, QStringLiteral("Serrée"));
    classeur.show();
    QList<QMargins> avant;
    for (QWidget *cadre : cadres)
        avant << cadre->layout()->contentsMargins();
    const int hauteurAvant = classeur.minimumSizeHint().height();

    ResserrerPages(classeur);

    int gagne = 0;
    for (int i = 0; i < cadres.size(); ++i) {
        const QMargins marges = cadres[i]->layout()->contentsMargins();
        EXPECT_EQ(marges.top(), kMargePage) << i;
        EXPECT_EQ(marges.bottom(), kMargePage) << i;
        EXPECT_EQ(marges.left(), avant[i].left()) << i << ": the sides keep the style's";
        EXPECT_EQ(marges.right(), avant[i].right()) << i;
        if (i >= 2)
            gagne += avant[i].top() + avant[i].bottom() - 2 * kMargePage;
    }
    EXPECT_EQ(dispositionSerree->contentsMargins(), QMargins(0, 0, 0, 0));
    ASSERT_GT(gagne, 0) << "the style's margins are wider than the window's";
    // The page control's minimum is its tallest page's, which it learns
    // again though that page was never shown.
    EXPECT_EQ(classeur.minimumSizeHint().height(), hauteurAvant - gagne);
}

namespace {

// A window with a field, two grids and a scroll box, shown so that the
// focus and the visibility rules apply.
struct FenetreMolette
{
    QWidget fenetre;
    QLineEdit *champ = new QLineEdit;
    QTableView *grille1 = new QTableView;
    QTableView *grille2 = new QTableView;
    QScrollArea *boite = new QScrollArea;
    QStandardItemModel modele{200, 3};

    FenetreMolette()
    {
        auto *disposition = new QHBoxLayout(&fenetre);
        for (QWidget *w : {static_cast<QWidget *>(champ), static_cast<QWidget *>(grille1),
                           static_cast<QWidget *>(grille2), static_cast<QWidget *>(boite)})
            disposition->addWidget(w);
        grille1->setModel(&modele);
        grille2->setModel(&modele);
        auto *haut = new QWidget;
        haut->setMinimumHeight(3000);
        boite->setWidget(haut);
        fenetre.resize(800, 300);
        fenetre.show();
        QApplication::setActiveWindow(&fenetre);
    }

    static std::unique_ptr<QWheelEvent> molette(QWidget *sur, int delta, quint64 moment)
    {
        const QPointF centre = QPointF(sur->rect().center());
        auto e = std::make_unique<QWheelEvent>(centre, sur->mapToGlobal(centre), QPoint(), QPoint(0, delta),
                                               Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        e->setTimestamp(moment);
        return e;
    }
};

} // namespace

TEST(FiltreMolette, AWheelTurnOnlyMovesWhatTheMouseShows)
{
    FenetreMolette f;
    TFiltreMolette filtre;
    qApp->installEventFilter(&filtre);
    quint64 moment = 1000;

    // A focused field: a turn over a grid is dropped, the grid stays.
    f.champ->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), f.champ);
    auto e = FenetreMolette::molette(f.grille1->viewport(), -120, ++moment);
    QApplication::sendEvent(f.grille1->viewport(), e.get());
    EXPECT_EQ(f.grille1->verticalScrollBar()->value(), 0);
    EXPECT_EQ(QApplication::focusWidget(), f.champ);
    // Over the field itself the turn goes on.
    EXPECT_FALSE(TFiltreMolette::FiltrerMolette(f.champ, *FenetreMolette::molette(f.champ, -120, ++moment)));

    // A focused grid: the grid under the mouse takes the focus and scrolls.
    f.grille1->setFocus();
    e = FenetreMolette::molette(f.grille2->viewport(), -120, ++moment);
    QApplication::sendEvent(f.grille2->viewport(), e.get());
    EXPECT_EQ(QApplication::focusWidget(), f.grille2);
    EXPECT_GT(f.grille2->verticalScrollBar()->value(), 0);
    EXPECT_EQ(f.grille1->verticalScrollBar()->value(), 0);

    // A scroll box moves by one step each way, and the turn stops there.
    QScrollBar *barre = f.boite->verticalScrollBar();
    barre->setSingleStep(17);
    barre->setValue(100);
    e = FenetreMolette::molette(f.boite->viewport(), -120, ++moment);
    EXPECT_TRUE(TFiltreMolette::FiltrerMolette(f.boite->viewport(), *e));
    EXPECT_EQ(barre->value(), 117);
    e = FenetreMolette::molette(f.boite->viewport(), 120, ++moment);
    QApplication::sendEvent(f.boite->viewport(), e.get());
    EXPECT_EQ(barre->value(), 100) << "one step up, not the box's own three lines";

    // The open list of a combo box scrolls: the focus went into it.
    auto *combo = new QComboBox(&f.fenetre);
    for (int i = 0; i < 100; ++i)
        combo->addItem(QString::number(i));
    combo->setFocus();
    combo->showPopup();
    QWidget *liste = combo->view()->viewport();
    ASSERT_TRUE(liste->window()->isVisible());
    EXPECT_FALSE(TFiltreMolette::FiltrerMolette(liste, *FenetreMolette::molette(liste, -120, ++moment)));
    combo->hidePopup();

    // Nothing under the mouse: dropped.
    EXPECT_TRUE(TFiltreMolette::FiltrerMolette(nullptr, *e));
    qApp->removeEventFilter(&filtre);
}

TEST(RaccourcisFenetre, CtrlAloneOpensTheDataFolderOrTheSettingsFile)
{
    QTemporaryDir dossier;
    const QString ini = dossier.filePath("ondivelkaster.ini");
    QList<QUrl> ouverts;
    int graphiques = 0;
    bool courbesVisibles = false;
    TRaccourcisFenetre r;
    r.Ouvrir = [&](const QUrl &url) { ouverts << url; };
    r.DossierDonnees = [&] { return dossier.path() + "/"; };
    r.FichierParametres = [&] { return ini; };
    r.ActualiserGraphiques = [&] {
        if (courbesVisibles)
            ++graphiques;
        return courbesVisibles;
    };
    const auto touche = [&](int cle, Qt::KeyboardModifiers modificateurs) {
        ouverts.clear();
        return r.Traiter(QKeyEvent(QEvent::KeyPress, cle, modificateurs));
    };

    EXPECT_TRUE(touche(Qt::Key_R, Qt::ControlModifier));
    EXPECT_EQ(ouverts, QList<QUrl>{QUrl::fromLocalFile(dossier.path() + "/")});
    for (const Qt::KeyboardModifiers m :
         {Qt::ControlModifier | Qt::ShiftModifier, Qt::ControlModifier | Qt::AltModifier, Qt::KeyboardModifiers()}) {
        EXPECT_FALSE(touche(Qt::Key_R, m));
        EXPECT_TRUE(ouverts.isEmpty());
    }
    // No settings file yet: nothing opens.
    EXPECT_TRUE(touche(Qt::Key_E, Qt::ControlModifier));
    EXPECT_TRUE(ouverts.isEmpty());
    QFile fichier(ini);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.close();
    EXPECT_TRUE(touche(Qt::Key_E, Qt::ControlModifier));
    EXPECT_EQ(ouverts, QList<QUrl>{QUrl::fromLocalFile(ini)});
    EXPECT_FALSE(touche(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier));

    // F5 refreshes the charts only while they show; otherwise it goes on.
    EXPECT_FALSE(touche(Qt::Key_F5, Qt::NoModifier));
    courbesVisibles = true;
    EXPECT_TRUE(touche(Qt::Key_F5, Qt::NoModifier));
    EXPECT_EQ(graphiques, 1);
}
