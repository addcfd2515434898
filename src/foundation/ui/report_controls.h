// What the two PDF report tabs share: the name combo filled by a background
// search, the period pickers, the station's details and their warning, the
// save dialog and the end boxes; and how the report pages put a new
// language's captions in place.
#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QDateEdit;
class QLabel;
class QTimeEdit;
class QWidget;

namespace ondi {

// The trimmed text of the combo is one of its items.
bool TexteEstElement(const QComboBox *combo);
// The items become noms; the drop-down closes and the text and its caret
// stay as typed.
void RemplacerElements(QComboBox *combo, const QStringList &noms);

// A period of two date pickers and two time pickers.
struct TPeriodeControles
{
    QDateEdit *Date1 = nullptr;
    QTimeEdit *Heure1 = nullptr;
    QDateEdit *Date2 = nullptr;
    QTimeEdit *Heure2 = nullptr;
};
// The pickers as the program shows dates (the language's short date) and
// times (hours and minutes), with a calendar under the dates.
void PreparerPeriode(const TPeriodeControles &p);
// Local Unix seconds of a date plus a time of day, and back.
qint64 MomentControles(const QDateEdit *date, const QTimeEdit *heure);
void AfficherMoment(QDateEdit *date, QTimeEdit *heure, qint64 moment);
// When the start lies after the end, the other pair follows the one changed.
void SuivrePeriode(const TPeriodeControles &p, bool debutChange);

// The station's details as typed on the options page.
struct TStationRapport
{
    QString NomRadio;
    QString URL;
    QString Responsable;
    QString Mail;
    QString Telephone;
    QString Banniere; // the banner's path
};
// One of the details the closing band prints is empty (trimmed).
bool StationIncomplete(const TStationRapport &s);
// The warning that the closing band will be incomplete (OK and Cancel); true
// for OK.
bool AvertirStationIncomplete(QWidget *parent, const QString &legendeOptions);
// The PDF save dialog (asks before overwriting); the path chosen, empty when
// cancelled.
QString ChoisirFichierPdf(QWidget *parent, const QString &proposition);
// The end boxes of a report: the error, or the success with the question
// whether to open it (opened with the desktop on Yes).
void AfficherFinRapportPdf(QWidget *parent, bool resultat, const QString &chemin);
// A caption in a new language: the label's text, and the name its buddy
// takes for screen readers.
void LegenderEtiquette(QLabel *label, const QString &texte);
// A page's caption: its title, and the caption of the tab that holds it, if
// a tab widget holds it already.
void LegenderPage(QWidget *page, const QString &texte);

// The path the save dialog proposes: the folder of the last report, the
// name cleaned of the characters a file name cannot hold, ".pdf".
QString PropositionPdf(const QString &dossier, const QString &nom);

} // namespace ondi
