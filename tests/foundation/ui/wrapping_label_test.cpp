// A column of a wrapped caption over a journal, as the pages stack them: the
// caption takes the height of its lines at the width it has, never blank
// lines around them, and the journal takes the rest, giving it up on a
// small screen down to the lines it was given as its minimum.
#include "foundation/ui/page_widgets.h"
#include "foundation/ui/wrapping_label.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtMath>
#include <gtest/gtest.h>

#include <algorithm>

using namespace ondi;

TEST(TEtiquetteRepliee, TakesTheHeightOfItsLinesAndLeavesTheRestToTheJournal)
{
    QWidget colonne;
    auto *disposition = new QVBoxLayout(&colonne);
    auto *legende = new TEtiquetteRepliee;
    legende->setText(QStringLiteral("Les minutes des écrans de chaque heure, les fichiers préparés deux minutes "
                                    "avant chacun d'eux et envoyés au logiciel de diffusion dans l'ordre"));
    disposition->addWidget(legende);
    auto *journal = new QPlainTextEdit;
    HauteurMinimaleLignes(journal, 3);
    disposition->addWidget(journal, 1);
    colonne.resize(500, 600);
    colonne.show();

    const struct
    {
        int hauteur;
        const char *quoi;
    } cas[] = {{600, "with room to spare"}, {0, "squeezed to its minimum"}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.quoi);
        colonne.resize(500, std::max(c.hauteur, colonne.minimumSizeHint().height()));
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        const int lignes = legende->heightForWidth(legende->width());
        EXPECT_GT(lignes, legende->fontMetrics().lineSpacing()) << "the caption wraps";
        EXPECT_EQ(legende->height(), lignes);
        const int margeDocument = qCeil(journal->document()->documentMargin());
        EXPECT_GE(journal->viewport()->height(), 3 * journal->fontMetrics().lineSpacing() + 2 * margeDocument);
    }
    EXPECT_LT(journal->height(), QPlainTextEdit().minimumSizeHint().height())
        << "below the toolkit's minimum for a scrolled box";
}
