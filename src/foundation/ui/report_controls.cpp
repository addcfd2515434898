/*
 * Gives report pages free functions that keep no state: callers hand in the controls, and results
 * come back in them or as return values. Periods are compared as local Unix seconds, so
 * SuivrePeriode reads both ends with MomentControles and writes one back with AfficherMoment. For
 * a PDF, PropositionPdf builds a path that ChoisirFichierPdf can propose, and
 * AfficherFinRapportPdf takes the report's path and result at the end.
 */
#include "foundation/ui/report_controls.h"

#include "foundation/dates.h"
#include "foundation/files.h"
#include "foundation/platform/shell.h"
#include "foundation/texts.h"
#include "foundation/ui/date_pickers.h"
#include "foundation/ui/dialogs.h"
#include "foundation/ui/page_widgets.h"

#include <QComboBox>
#include <QDir>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimeEdit>

namespace ondi {

bool TexteEstElement(const QComboBox *combo)
{
    const QString texte = combo->currentText().trimmed();
    // Only the typed text is trimmed, so an item stored with outer spaces never matches. Case
    // counts.
    return !texte.isEmpty() && combo->findText(texte, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
}

void RemplacerElements(QComboBox *combo, const QStringList &noms)
{
    combo->hidePopup();
    const QString texte = combo->currentText();
    const int curseur = combo->lineEdit() ? combo->lineEdit()->cursorPosition() : 0;
    // Text and caret are read before this point because clear() empties the edit. The blocker
    // hides the intermediate states from listeners of the combo until the function returns.
    const QSignalBlocker blocage(combo);
    combo->clear();
    combo->addItems(noms);
    // Filling an emptied combo can select its first item and overwrite the text, so the selection
    // is dropped before the typed text goes back.
    combo->setCurrentIndex(-1);
    combo->setEditText(texte);
    if (combo->lineEdit())
        combo->lineEdit()->setCursorPosition(curseur);
}

void PreparerPeriode(const TPeriodeControles &p)
{
    for (QDateEdit *d : {p.Date1, p.Date2}) {
        d->setCalendarPopup(true);
        FormaterSelecteurDate(d);
    }
    for (QTimeEdit *h : {p.Heure1, p.Heure2})
        h->setDisplayFormat(QStringLiteral("HH:mm"));
}

qint64 MomentControles(const QDateEdit *date, const QTimeEdit *heure)
{
    return UnixLocale(QDateTime(date->date(), heure->time()));
}

void AfficherMoment(QDateEdit *date, QTimeEdit *heure, qint64 moment)
{
    const QDateTime dh = DateHeureDepuisUnixLocale(moment);
    // Two separate changes: a handler of the date's signal sees the new date with the old time.
    date->setDate(dh.date());
    heure->setTime(dh.time());
}

void SuivrePeriode(const TPeriodeControles &p, bool debutChange)
{
    const qint64 debut = MomentControles(p.Date1, p.Heure1);
    const qint64 fin = MomentControles(p.Date2, p.Heure2);
    if (debut <= fin)
        return;
    // With a start of 10:00 and an end of 09:00 on one day, a changed start moves the end to
    // 10:00, and a changed end moves the start to 09:00. Both ends are then equal, which the test
    // above accepts.
    if (debutChange)
        AfficherMoment(p.Date2, p.Heure2, debut);
    else
        AfficherMoment(p.Date1, p.Heure1, fin);
}

bool StationIncomplete(const TStationRapport &s)
{
    // The banner is not among these fields, so an empty one does not count as incomplete.
    for (const QString &t : {s.NomRadio, s.URL, s.Responsable, s.Mail, s.Telephone})
        if (t.trimmed().isEmpty())
            return true;
    return false;
}

bool AvertirStationIncomplete(QWidget *parent, const QString &legendeOptions)
{
    QString texte = Texte(497);
    // Every "%" in the text is replaced, not just the first.
    texte.replace(u'%', legendeOptions);
    return Demander(parent, QMessageBox::Warning, TexteEnLignes(texte), QMessageBox::Ok | QMessageBox::Cancel)
        == QMessageBox::Ok;
}

QString ChoisirFichierPdf(QWidget *parent, const QString &proposition)
{
    TChoixFichier choix;
    choix.titre = Texte(494);
    // A path here opens the chooser in its folder with its name proposed.
    choix.dossier = proposition;
    choix.filtres = {QStringLiteral("PDF (*.pdf)")};
    choix.suffixe = QStringLiteral("pdf");
    return ChoisirFichierAEnregistrer(parent, choix);
}

void AfficherFinRapportPdf(QWidget *parent, bool resultat, const QString &chemin)
{
    if (!resultat) {
        SignalerErreur(parent, u'\n' + TexteEnLignes(Texte(504)));
        return;
    }
    if (Demander(parent, QMessageBox::Information,
                 TexteEnLignes(Texte(502)) + QStringLiteral("\n\n") + TexteEnLignes(Texte(503)),
                 QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes)
        OuvrirFichier(chemin, {}, QFileInfo(chemin).absolutePath());
}

void LegenderPage(QWidget *page, const QString &texte)
{
    page->setWindowTitle(texte);
    // A tab page sits in the tab widget's stack, one level down.
    for (QWidget *parent = page->parentWidget(); parent; parent = parent->parentWidget())
        if (auto *classeur = qobject_cast<QTabWidget *>(parent)) {
            // The index is -1 when the page is nested inside a tab rather than being one. No
            // caption changes then, and the search still stops at this nearest tab widget.
            const int index = classeur->indexOf(page);
            if (index >= 0)
                classeur->setTabText(index, texte);
            return;
        }
}

QString PropositionPdf(const QString &dossier, const QString &nom)
{
    const QString fichier = NettoyerNomFichier(nom) + QStringLiteral(".pdf");
    // Without a folder the bare file name is returned; with "/a/b" and a file "mars.pdf" the
    // result is "/a/b/mars.pdf".
    return dossier.isEmpty() ? fichier : QDir(dossier).filePath(fichier);
}

} // namespace ondi
