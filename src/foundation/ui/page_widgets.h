// Small pieces every page builds with: captions tied to their input, plain
// information labels, named buttons, and the message boxes of the program.
// Texts may come from a language file or from outside: they are always shown
// as plain text, never read as markup.
#pragma once

#include <initializer_list>

#include <QString>
#include <QStringList>

class QColor;
class QComboBox;
class QLabel;
class QListWidget;
class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QStyleOptionViewItem;
class QUrl;
class QWidget;

namespace ondi {

// Language texts mark line breaks with "|" (and carriage returns).
QString TexteEnLignes(QString texte);

// A caption from the language put on its control: the text of a label
// (whose buddy takes it, without its shortcut's "&", as its name for screen
// readers), of a button, check
// box or radio button, the title of a group box, else the window title (a
// page placed as a tab shows it). Nothing for a null control.
void Legender(QWidget *controle, const QString &texte);

// A caption; with a buddy, the caption names it for screen readers too.
QLabel *Etiquette(const QString &texte, QWidget *buddy);

// A caption as a screen reader says it: without the "&" that marks its
// shortcut ("&&" stands for one "&").
QString NomSansRaccourci(const QString &legende);
QLabel *LabelInformation(const QString &nom);
QPushButton *Bouton(const QString &nom, const QString &texte, const QString &accessible = {});
// An empty one-line edit carrying its control name.
QLineEdit *EditionNommee(const QString &nom);
// The same for a password or a key: what is typed shows as "·" (code 183),
// whatever mark the desktop's style would use.
QLineEdit *EditionMotDePasse(const QString &nom);
// A journal or a text box that gives up height on a small screen down to
// `lignes` lines of its text: the toolkit holds a scrolled box at a few
// lines more.
void HauteurMinimaleLignes(QPlainTextEdit *zone, int lignes);

// Opens an address in the desktop's browser (the wait cursor meanwhile: the
// desktop may take a moment to start it).
void OuvrirDansNavigateur(const QUrl &url);

// A change of language on list controls: the items' texts are replaced
// inside one update, so the list is redrawn once, and the selection stays
// where it was (the current index of a combo box, the selected state of a
// list box's line). Items beyond the list's count are added; a list longer
// than textes keeps its other items.
void RemplacerElementsListe(QComboBox *liste, const QStringList &textes);
void RemplacerElementListe(QListWidget *liste, int index, const QString &texte);

// Yes/No question (Yes by default, Escape answers No); true for Yes.
bool ConfirmerParBoite(QWidget *parent, const QString &texte);

// One line of an owner-drawn list: the ground (an invalid colour: the list's
// own), the text in its colour on one line, cut with "..." when too long,
// placed by alignement (left or centred), and the focus frame when the line
// has the focus. opt is already filled for the line (initStyleOption).
void DessinerLigneListe(QPainter *painter, const QStyleOptionViewItem &opt, const QColor &fond, const QColor &texte,
                        bool gras = false, Qt::Alignment alignement = Qt::AlignLeft);

// Tab goes through the controls in the order given, the order they are
// seen in on the page, whatever order they were made or laid out in. A
// container that takes no focus stands for the controls inside it, in their
// own order. The controls must already share their window.
void OrdreTabulation(std::initializer_list<QWidget *> controles);

// Brings the control into view: from it up through its parents, every tab
// page met becomes the current page of its tab widget. Nothing for a null
// control or one on no tab page.
void AfficherOnglets(QWidget *Controle);

} // namespace ondi
