// What the podcast pages' files share. Private to them.
#pragma once

#include <QCheckBox>
#include <QString>

namespace ondi::page_podcasts {

inline QCheckBox *caseNommee(const QString &nom)
{
    auto *c = new QCheckBox;
    c->setObjectName(nom);
    return c;
}

} // namespace ondi::page_podcasts
