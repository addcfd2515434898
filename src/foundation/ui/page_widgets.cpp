#include "foundation/ui/page_widgets.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace ondi {

QString TexteEnLignes(QString texte)
{
    return texte.replace(u'|', u'\n').replace(u'\r', u'\n');
}

QLabel *Etiquette(const QString &texte, QWidget *buddy)
{
    auto *label = new QLabel(texte);
    label->setTextFormat(Qt::PlainText);
    if (buddy) {
        label->setBuddy(buddy);
        buddy->setAccessibleName(texte);
    }
    return label;
}

QLabel *LabelInformation(const QString &nom)
{
    auto *label = new QLabel;
    label->setObjectName(nom);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QPushButton *Bouton(const QString &nom, const QString &texte, const QString &accessible)
{
    auto *b = new QPushButton(texte);
    b->setObjectName(nom);
    if (!accessible.isEmpty())
        b->setAccessibleName(accessible);
    return b;
}

bool ConfirmerParBoite(QWidget *parent, const QString &texte)
{
    QMessageBox boite(QMessageBox::Question, QStringLiteral("Ondivelkaster"), texte,
                      QMessageBox::Yes | QMessageBox::No, parent);
    boite.setTextFormat(Qt::PlainText);
    boite.setDefaultButton(QMessageBox::Yes);
    boite.setEscapeButton(QMessageBox::No);
    return boite.exec() == QMessageBox::Yes;
}

void AvertirParBoite(QWidget *parent, const QString &texte)
{
    QMessageBox boite(QMessageBox::Warning, QStringLiteral("Ondivelkaster"), texte, QMessageBox::Ok, parent);
    boite.setTextFormat(Qt::PlainText);
    boite.exec();
}

} // namespace ondi
