// The defaults pages "Podcasts émissions" and "Podcasts manuels".
#include "media/ui/podcast_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTime>
#include <QTimeEdit>

#include "foundation/ui/caption_table.h"
#include "foundation/ui/page_widgets.h"
#include "media/ui/podcast_page_private.h"

namespace ondi {

namespace {

// The numbers of the page's texts.
constexpr int kTexteRepertoireDefaut = 342;
constexpr int kTexteWeb = 402;
constexpr int kTexteHeureFixe = 403;

} // namespace

using page_podcasts::caseNommee;

// Builds one defaults page; the prefix keeps the object names of the pages apart. The handlers
// hold r by reference, so the settings must live as long as these connections. The page is
// returned without a parent, for the caller to place.
QWidget *TPagePodcasts::construireDefaut(const QString &prefixe, int titre, TReglagesPodcastDefaut &r)
{
    auto *page = new QWidget;
    TLegendes &textes = TLegendes::Pour(page);
    textes.Legende(page, titre);
    auto *web = caseNommee(prefixe + QStringLiteral("_Option1"));
    auto *fixe = caseNommee(prefixe + QStringLiteral("_Option2"));
    auto *heure = new QTimeEdit;
    heure->setObjectName(prefixe + QStringLiteral("_Option2_Heure"));
    heure->setDisplayFormat(QStringLiteral("HH:mm"));
    auto *repertoire = EditionNommee(prefixe + QStringLiteral("_Option3"));
    auto *webLabel = textes.Etiquette(kTexteWeb, web);
    webLabel->setObjectName(prefixe + QStringLiteral("_Option1_Label"));
    auto *fixeLabel = textes.Etiquette(kTexteHeureFixe, fixe);
    fixeLabel->setObjectName(prefixe + QStringLiteral("_Option2_Label"));
    for (QLabel *l : {webLabel, fixeLabel})
        l->installEventFilter(this);
    // The boxes have no text of their own, so each label is paired here with its box, next to the
    // event filter set on it.
    m_legendes.append({webLabel, web});
    m_legendes.append({fixeLabel, fixe});
    // The fields are filled before the signals are connected, so showing the settings does not
    // write them back.
    web->setChecked(r.WebCompatible);
    fixe->setChecked(r.HeureFixe);
    // The setting counts minutes from midnight: 495 gives 08:15, and the handler below turns that
    // back into 8 * 60 + 15 = 495. QTime wraps within the day, so 1440 would show as 00:00.
    heure->setTime(QTime(0, 0).addSecs(r.Heure * 60));
    repertoire->setText(r.RepertoireFTP);
    connect(web, &QCheckBox::toggled, this, [&r](bool v) { r.WebCompatible = v; });
    connect(fixe, &QCheckBox::toggled, this, [&r](bool v) { r.HeureFixe = v; });
    connect(heure, &QTimeEdit::timeChanged, this, [&r](QTime t) { r.Heure = t.hour() * 60 + t.minute(); });
    connect(repertoire, &QLineEdit::textChanged, this, [&r](const QString &t) { r.RepertoireFTP = t; });

    auto *grille = new QGridLayout(page);
    grille->addWidget(web, 0, 0);
    grille->addWidget(webLabel, 0, 1, 1, 2);
    grille->addWidget(fixe, 1, 0);
    grille->addWidget(fixeLabel, 1, 1);
    grille->addWidget(heure, 1, 2);
    grille->addWidget(textes.Etiquette(kTexteRepertoireDefaut, repertoire), 2, 1);
    grille->addWidget(repertoire, 2, 2);
    grille->setRowStretch(3, 1);
    textes.Inscrire(page);
    return page;
}

} // namespace ondi
