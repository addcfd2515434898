// Small pieces every page builds with: captions tied to their input, plain
// information labels, named buttons, and the message boxes of the program.
// Texts may come from a language file or from outside: they are always shown
// as plain text, never read as markup.
#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace ondi {

// Language texts mark line breaks with "|" (and carriage returns).
QString TexteEnLignes(QString texte);

// A caption; with a buddy, the caption names it for screen readers too.
QLabel *Etiquette(const QString &texte, QWidget *buddy);
QLabel *LabelInformation(const QString &nom);
QPushButton *Bouton(const QString &nom, const QString &texte, const QString &accessible = {});

// Yes/No question (Yes by default, Escape answers No); true for Yes.
bool ConfirmerParBoite(QWidget *parent, const QString &texte);
void AvertirParBoite(QWidget *parent, const QString &texte);

} // namespace ondi
