/*
 * Carries downloads between the engine's list and the widgets of the panel, for the list editor.
 * Showing a download copies its record field by field into the widgets, then apresAffichage runs
 * the page's handlers to work out what depends on them: previews, passive mode, period dates and
 * buttons. Saving goes the other way through the page's enregistrerTelechargement, while a new
 * download is appended to the engine and saved at once. An index here is the engine's own index,
 * and the records stay in the engine.
 */
#include "media/ui/downloads_adapter.h"

#include "foundation/dates.h"
#include "media/media_lists.h"
#include "media/scheduled_downloads.h"
#include "media/ui/downloads_page.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>

namespace ondi {

TAdaptateurTelechargements::TAdaptateurTelechargements(TTelechargementsPlanifies &planifies,
                                                       const TChampsTelechargements &champs, TPageTelechargements &page)
    : AdaptateurListeDe(kListeTelechargements)
    , m_planifies(planifies)
    , m_champs(champs)
    , m_page(page)
{
}

int TAdaptateurTelechargements::nombre() const
{
    return m_planifies.Nombre();
}

int TAdaptateurTelechargements::maximum() const
{
    return MaxTelechargements();
}

const TTelechargement &TAdaptateurTelechargements::element(int index) const
{
    // The reference points into the engine's item, so it holds as long as that item does. The
    // index must be valid, as the item is used without a test.
    return m_planifies.Element(index)->Ligne;
}

void TAdaptateurTelechargements::ajouter(const TTelechargement &telechargement)
{
    m_planifies.Ajouter(telechargement);
    m_planifies.Enregistrer();
}

TTelechargement TAdaptateurTelechargements::nouvelElement() const
{
    TTelechargement t;
    // The folder ends with "/", the form in which enregistrerTelechargement stores it.
    t.Repertoire = m_page.dossierBureau ? m_page.dossierBureau() + u'/' : QString();
    return t;
}

bool TAdaptateurTelechargements::valider()
{
    return m_page.enregistrerTelechargement();
}

void TAdaptateurTelechargements::remplirChamps(const TTelechargement &t)
{
    const TChampsTelechargements &c = m_champs;
    c.Telechargements_Source->setText(t.ModeleURL);
    c.Telechargements_Login->setText(t.Login);
    c.Telechargements_Passe->setText(t.Passe);
    // Heure counts minutes from midnight: 510 gives 510 / 60 = 8 and 510 % 60 = 30, so 08:30. The
    // % 24 keeps the hour in QTime's range, 1440 showing as 00:00.
    c.Telechargements_Heure->setTime(QTime(t.Heure / 60 % 24, t.Heure % 60));
    for (size_t j = 0; j < 7; ++j)
        c.Telechargements_Jours[j]->setChecked(t.Jours.at(j));
    c.Telechargements_Actif->setChecked(t.Actif);
    c.Telechargements_Repertoire->setText(t.Repertoire);
    c.Telechargements_Nom->setText(t.NomFichier);
    c.Telechargements_Debit->setValue(t.Debit);
    c.Telechargements_Date->setChecked(t.Periode != 0);
    const QDate aujourdhui = QDate::currentDate();
    // The start goes before the end, because the page's date handler may push the other date. From
    // 1-5 March to 10-20 March, setting the start to 10 moves the end to 10, and the next line
    // then sets it to 20. A day number of 0 or less stands for no date and shows today.
    c.Telechargements_Date_Debut->setDate(t.PremierJour > 0 ? DateDepuisNumeroJour(t.PremierJour) : aujourdhui);
    c.Telechargements_Date_Fin->setDate(t.DernierJour > 0 ? DateDepuisNumeroJour(t.DernierJour) : aujourdhui);
    c.Telechargements_SupprimerDAbord->setChecked(t.SupprimerAvant);
    c.Telechargements_ModePassif->setChecked(t.Passif);
}

void TAdaptateurTelechargements::vider()
{
    const TChampsTelechargements &c = m_champs;
    for (QLineEdit *e : {c.Telechargements_Source, c.Telechargements_Login, c.Telechargements_Passe,
                         c.Telechargements_Repertoire, c.Telechargements_Nom})
        e->clear();
    c.Telechargements_Heure->setTime(QTime(0, 0));
    for (QCheckBox *b : c.Telechargements_Jours)
        b->setChecked(false);
    for (QCheckBox *b : {c.Telechargements_Actif, c.Telechargements_Date, c.Telechargements_SupprimerDAbord,
                         c.Telechargements_ModePassif})
        b->setChecked(false);
    c.Telechargements_Debit->setValue(0);
    // Last, because clearing the address and the name above makes the page write its previews
    // again.
    c.Telechargements_Info2->clear();
    c.Telechargements_Info3->clear();
}

void TAdaptateurTelechargements::rendreEditable(bool editable)
{
    const TChampsTelechargements &c = m_champs;
    for (QWidget *w :
         {static_cast<QWidget *>(c.Telechargements_Source), static_cast<QWidget *>(c.Telechargements_Login),
          static_cast<QWidget *>(c.Telechargements_Passe), static_cast<QWidget *>(c.Telechargements_Heure),
          static_cast<QWidget *>(c.Telechargements_Actif), static_cast<QWidget *>(c.Telechargements_Repertoire),
          static_cast<QWidget *>(c.Telechargements_Repertoire2), static_cast<QWidget *>(c.Telechargements_Nom),
          static_cast<QWidget *>(c.Telechargements_Debit), static_cast<QWidget *>(c.Telechargements_Date),
          static_cast<QWidget *>(c.Telechargements_SupprimerDAbord),
          static_cast<QWidget *>(c.Telechargements_ModePassif)})
        w->setEnabled(editable);
    for (QCheckBox *b : c.Telechargements_Jours)
        b->setEnabled(editable);
    // The dates need both an editable panel and a ticked period, the same rule as
    // Telechargements_DateClick.
    const bool dates = editable && c.Telechargements_Date->isChecked();
    for (QWidget *w :
         {static_cast<QWidget *>(c.Telechargements_Date_Debut),
          static_cast<QWidget *>(c.Telechargements_Date_DebutLabel), static_cast<QWidget *>(c.Telechargements_Date_Fin),
          static_cast<QWidget *>(c.Telechargements_Date_FinLabel)})
        w->setEnabled(dates);
}

void TAdaptateurTelechargements::apresAffichage(int index)
{
    // With no download shown, the previews stay as vider() left them.
    if (index >= 0) {
        // Passes false because the name preview is refreshed by the next line anyway. This also
        // narrows the passive box, which rendreEditable enables whatever the scheme.
        m_page.Telechargements_SourceChange(false);
        m_page.Telechargements_NomChange();
        m_page.Telechargements_DateClick();
    }
    m_page.AfficherEtatTelechargement();
    m_page.appliquerBoutons();
}

} // namespace ondi
