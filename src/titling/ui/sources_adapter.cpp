/*
 * Gives the list editor what is specific to title sources. A new element comes from nouvelElement,
 * and showing one goes through remplirChamps, which has the page reset the fields of all types and
 * then writes the stored ones over them. Saving goes the other way: valider hands over to the
 * page's enregistrerSource, which reads the widgets back into the list. The widgets are shared
 * with the page by reference, so the page must have built them before the editor uses this
 * adapter.
 */
#include "titling/ui/sources_adapter.h"

#include "titling/ui/sources_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>

#include <algorithm>

namespace ondi {

TAdaptateurSources::TAdaptateurSources(TListesTitrage &listes, const TChampsSource &champs, TPageSources &page)
    : AdaptateurTListe(kListeSourcesTitrage, listes.SourcesTitrage)
    , m_champs(champs)
    , m_page(page)
{
}

TTitreSource TAdaptateurSources::nouvelElement() const
{
    const QList<TTitreSource> &sources = elements();
    TTitreSource source;
    source.Id = -1;
    // The first source created gets the default role; a later one gets it only when no existing
    // source holds it.
    source.Defaut = std::none_of(sources.cbegin(), sources.cend(), [](const TTitreSource &s) { return s.Defaut; });
    source.TypeSource = 0;
    source.Montage = QStringLiteral("/");
    source.Offset = 1;
    source.Tag = QStringLiteral("Current Song:");
    source.Duree = 1;
    return source;
}

void TAdaptateurSources::apresCreation()
{
    // The save named the new row after its id ("Source <id>"): the list box
    // and the broadcast editor show that name from the start.
    emit m_page.sourcesModifiees(m_page.nomsSources());
}

bool TAdaptateurSources::valider()
{
    return m_page.enregistrerSource();
}

void TAdaptateurSources::remplirChamps(const TTitreSource &source)
{
    // The default source cannot be unticked: another source takes the role
    // through its own box.
    m_champs.Source_Defaut->setEnabled(!source.Defaut);
    m_champs.Source_Nom->setText(source.Nom);
    // A stored type outside 0 to 4 is brought back into range, so 7 shows as 4 and -1 as 0.
    const int type = std::clamp(source.TypeSource, 0, kNombreTypesSource - 1);
    m_champs.Source_Type->setCurrentIndex(type);
    // Every type's fields start from their defaults, so that nothing of the
    // source shown before stays behind on another type's sub-page.
    m_page.afficherPageType(type);
    switch (type) {
    case 0:
        m_champs.Source_Fichier->setText(source.Lien);
        break;
    case 1:
        m_champs.Source_PHPURL->setText(source.Lien);
        // The delay box starts at 10, so a stored 1 shows as 10.
        m_champs.Source_PHPDelai->setValue(source.Duree);
        break;
    case 2:
        m_champs.Source_ShoutCastURL->setText(source.Lien);
        m_champs.Source_ShoutCastDelai->setValue(source.Duree);
        break;
    case 3:
        m_champs.Source_IceCastURL->setText(source.Lien);
        m_champs.Source_IceCastMontage->setText(source.Montage);
        m_champs.Source_IceCastOffset->setText(QString::number(source.Offset));
        m_champs.Source_IceCastTag->setText(source.Tag);
        m_champs.Source_IceCastDelai->setValue(source.Duree);
        break;
    case 4:
        m_champs.Source_SteamcastURL->setText(source.Lien);
        m_champs.Source_SteamCastMontage->setText(source.Montage);
        m_champs.Source_SteamCastDelai->setValue(source.Duree);
        break;
    }
    m_champs.Source_Defaut->setChecked(source.Defaut);
}

void TAdaptateurSources::vider()
{
    m_champs.Source_Defaut->setChecked(false);
    m_champs.Source_Defaut->setEnabled(false);
    // The empty sub-page comes after the five types, at index 5.
    m_champs.ClasseurSelectionSource->setCurrentIndex(kPageSourceVide);
    m_champs.Source_Nom->clear();
    m_champs.Source_Type->setCurrentIndex(-1);
}

// Covers the fields common to the five types; the fields of the sub-pages are not touched here.
void TAdaptateurSources::rendreEditable(bool editable)
{
    for (QWidget *controle :
         {static_cast<QWidget *>(m_champs.Source_NomLabel), static_cast<QWidget *>(m_champs.Source_Nom),
          static_cast<QWidget *>(m_champs.Source_TypeLabel), static_cast<QWidget *>(m_champs.Source_Type),
          static_cast<QWidget *>(m_champs.Source_DefautLabel), static_cast<QWidget *>(m_champs.Source_Defaut)})
        controle->setEnabled(editable);
}

} // namespace ondi
