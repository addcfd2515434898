/*
 * Builds, captions and redraws the common controls of the pages. The builders return widgets
 * without a parent, named so that they can be found, and the caller must place them in a layout or
 * under a parent. Captions go through NomSansRaccourci on their way to a buddy's accessible name,
 * both at creation and when Legender changes the language. The list helpers block signals while
 * they replace texts, and the last functions walk the widget tree, upwards to reveal a tab page
 * and downwards to chain the Tab order.
 */
#include "foundation/ui/page_widgets.h"

#include "foundation/ui/dialogs.h"
#include "foundation/ui/wrapping_label.h"

#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTextDocument>
#include <QtMath>
#include <QSignalBlocker>
#include <QUrl>

namespace ondi {

QString TexteEnLignes(QString texte)
{
    // Each mark becomes one line feed, so "a|b\rc" gives three lines.
    return texte.replace(u'|', u'\n').replace(u'\r', u'\n');
}

QLabel *Etiquette(const QString &texte, QWidget *buddy)
{
    auto *label = new QLabel(texte);
    label->setTextFormat(Qt::PlainText);
    if (buddy) {
        label->setBuddy(buddy);
        buddy->setAccessibleName(NomSansRaccourci(texte));
    }
    return label;
}

QString NomSansRaccourci(const QString &legende)
{
    QString nom;
    nom.reserve(legende.size());
    // A doubled "&" gives one and skips its twin, while a single one is dropped, even at the end:
    // "R&&D &Open" becomes "R&D Open".
    for (qsizetype i = 0; i < legende.size(); ++i) {
        if (legende.at(i) != u'&')
            nom += legende.at(i);
        else if (i + 1 < legende.size() && legende.at(i + 1) == u'&')
            nom += legende.at(++i);
    }
    return nom;
}

QLabel *LabelInformation(const QString &nom)
{
    auto *label = new TEtiquetteRepliee;
    label->setObjectName(nom);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void Legender(QWidget *controle, const QString &texte)
{
    if (auto *label = qobject_cast<QLabel *>(controle)) {
        label->setText(texte);
        // Keeps the input's accessible name in step with the new caption, as Etiquette did when it
        // tied the two.
        if (QWidget *buddy = label->buddy())
            buddy->setAccessibleName(NomSansRaccourci(texte));
    } else if (auto *bouton = qobject_cast<QAbstractButton *>(controle)) {
        bouton->setText(texte);
    } else if (auto *groupe = qobject_cast<QGroupBox *>(controle)) {
        groupe->setTitle(texte);
    } else if (controle) {
        // Comes last because any widget has a window title; tested earlier, it would catch the
        // labels, buttons and group boxes.
        controle->setWindowTitle(texte);
    }
}

QPushButton *Bouton(const QString &nom, const QString &texte, const QString &accessible)
{
    auto *b = new QPushButton(texte);
    b->setObjectName(nom);
    if (!accessible.isEmpty())
        b->setAccessibleName(accessible);
    return b;
}

void RemplacerElementsListe(QComboBox *liste, const QStringList &textes)
{
    if (!liste)
        return;
    const int courant = liste->currentIndex();
    {
        // Only the texts change: the page's handlers must not take this for
        // the operator's choice.
        const QSignalBlocker bloqueur(liste);
        liste->setUpdatesEnabled(false);
        for (int i = 0; i < textes.size(); ++i) {
            if (i < liste->count())
                liste->setItemText(i, textes.at(i));
            else
                liste->addItem(textes.at(i));
        }
        // Adding to an empty combo box makes its first item current. Restoring the saved index
        // undoes that: -1 stays -1, with no choice made.
        liste->setCurrentIndex(courant);
        liste->setUpdatesEnabled(true);
    }
}

void RemplacerElementListe(QListWidget *liste, int index, const QString &texte)
{
    if (!liste || index < 0)
        return;
    const QSignalBlocker bloqueur(liste);
    // Any index past the end appends at the end: index 7 in a list of 3 adds row 3.
    if (index >= liste->count()) {
        liste->addItem(texte);
        return;
    }
    QListWidgetItem *element = liste->item(index);
    const bool selectionne = element->isSelected();
    element->setText(texte);
    element->setSelected(selectionne);
}

bool ConfirmerParBoite(QWidget *parent, const QString &texte)
{
    // Any answer other than Yes counts as a refusal.
    return Demander(parent, QMessageBox::Question, texte, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                    QMessageBox::No)
        == QMessageBox::Yes;
}

void DessinerLigneListe(QPainter *painter, const QStyleOptionViewItem &opt, const QColor &fond, const QColor &texte,
                        bool gras, Qt::Alignment alignement)
{
    const QColor sol = fond.isValid() ? fond : opt.palette.color(QPalette::Base);
    painter->save();
    painter->fillRect(opt.rect, sol);
    // The same font, bold or not, serves for drawing and for measuring the cut; bold text measured
    // as regular could run past the edge.
    QFont police = opt.font;
    police.setBold(gras);
    painter->setFont(police);
    painter->setPen(texte);
    const QRect zone = opt.rect.adjusted(2, 0, -2, 0);
    // Only the horizontal part of alignement is kept, so a caller's vertical flag cannot conflict
    // with the centring.
    painter->drawText(zone, Qt::AlignVCenter | (alignement & Qt::AlignHorizontal_Mask) | Qt::TextSingleLine,
                      QFontMetrics(police).elidedText(opt.text, Qt::ElideRight, zone.width()));
    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies the part common to both option kinds, such as the state, palette and direction,
        // which the style reads when it draws the frame.
        focus.QStyleOption::operator=(opt);
        focus.rect = opt.rect;
        focus.backgroundColor = sol;
        const QWidget *vue = opt.widget;
        (vue ? vue->style() : QApplication::style())->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, vue);
    }
    painter->restore();
}

QLineEdit *EditionNommee(const QString &nom)
{
    auto *e = new QLineEdit;
    e->setObjectName(nom);
    return e;
}

QLineEdit *EditionMotDePasse(const QString &nom)
{
    QLineEdit *e = EditionNommee(nom);
    e->setEchoMode(QLineEdit::Password);
    // The edit's own style answers the mask character's style hint with it.
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 183"));
    return e;
}

void HauteurMinimaleLignes(QPlainTextEdit *zone, int lignes)
{
    const int marge = qCeil(zone->document()->documentMargin());
    // Margin and frame count at top and bottom: 3 lines of 16 pixels with a margin of 4 and a
    // frame of 1 give 48 + 2 * 5 = 58.
    zone->setMinimumHeight(lignes * zone->fontMetrics().lineSpacing() + 2 * (marge + zone->frameWidth()));
}

void OuvrirDansNavigateur(const QUrl &url)
{
    // Override cursors are stacked, so each one set must be matched by one restore.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QDesktopServices::openUrl(url);
    QGuiApplication::restoreOverrideCursor();
}

void AfficherOnglets(QWidget *Controle)
{
    // A tab widget keeps its pages in a stacked widget of its own.
    for (QWidget *w = Controle; w; w = w->parentWidget()) {
        // Only a page itself has a stacked widget inside a tab widget above it; other ancestors
        // are passed over. The climb goes on after a match, so with nested tab widgets the inner
        // page is chosen first, then the outer one.
        auto *pile = qobject_cast<QStackedWidget *>(w->parentWidget());
        auto *classeur = pile ? qobject_cast<QTabWidget *>(pile->parentWidget()) : nullptr;
        if (!classeur)
            continue;
        if (const int index = classeur->indexOf(w); index >= 0)
            classeur->setCurrentIndex(index);
    }
}

void OrdreTabulation(std::initializer_list<QWidget *> controles)
{
    // A lone container also stops here, its inner order untouched.
    if (controles.size() < 2)
        return;
    // The toolkit's setTabOrder does nothing when its first control ends
    // the window's chain (a page still on its own): a stand-in holds the
    // end of the chain meanwhile.
    const std::unique_ptr<QWidget> fin = std::make_unique<QWidget>((*controles.begin())->window());
    fin->setFocusPolicy(Qt::TabFocus);
    QWidget *precedent = nullptr;
    // A control that takes the focus goes as a whole (a spin box with its
    // edit); a container is gone through.
    std::function<void(QWidget *)> suivre = [&](QWidget *controle) {
        // precedent is shared by the whole walk, so the chain runs across containers: A, a box
        // holding B and C, then D are linked A to B, B to C, C to D. The pointers must not be
        // null.
        if (controle->focusPolicy() & Qt::TabFocus) {
            if (precedent)
                QWidget::setTabOrder(precedent, controle);
            precedent = controle;
            return;
        }
        for (QWidget *enfant : controle->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            suivre(enfant);
    };
    for (QWidget *controle : controles)
        suivre(controle);
}

} // namespace ondi
