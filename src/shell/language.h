// The language file: one section per language, applied by AppliquerLangue
// into the text table (numbered texts, date patterns), the genre and support
// labels, the texts composed once per language and the translator's credit;
// then every page registered with the translation registry takes its texts
// again.
#pragma once

#include "foundation/composed_texts.h"
#include "foundation/texts.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace ondi {

class TFichierIni;

constexpr auto kLangueIntegree = "Français";
constexpr int kNombreTextesLangue = kNombreTextesFichier;

// One section as read in the fixed order of its keys.
struct TSectionLangue
{
    QString FormatDateCourt; // DATE1
    QString FormatDateLong;  // DATE2
    QStringList Textes;      // STRING1 to STRING647, index 0 is STRING1
    // This build's own texts above STRING647 that the section carries; the
    // others keep their built-in French (older files never had them).
    QHash<int, QString> TextesPropres;
    QStringList Genres;     // the 41 genre labels
    QStringList Supports;   // the 7 support labels
    QString TraduitPar;     // TRANSLATION_NAME, as read
    QString TraduitParMail; // TRANSLATION_MAIL, as read
};

// The values of one section read at once, found by key ignoring case (the
// first of same-named keys wins), as the file's own lookups find them.
class TValeursSection final
{
public:
    TValeursSection(const TFichierIni &ini, const QString &section);
    // The value, or a null text when the key is missing.
    QString Valeur(const QString &cle) const;

private:
    QHash<QString, QString> m_valeurs;
};

// One value of the text group: DATE<n> or STRING<n>. A missing or empty
// value reads as one blank; "|" becomes a carriage return except in the
// three texts whose users want the "|" itself (STRING294, 500 and 598).
QString LireTraduction(const TValeursSection &valeurs, const QString &cle);

// The whole section; a genre or support label that is missing or blank is
// the built-in one.
TSectionLangue LireSectionLangue(const TFichierIni &ini, const QString &section);

// One blank, the trimmed text, one blank.
QString EntourerBlancs(const QString &texte);

// The chooser's choice: the stored name when the file has that section
// (ignoring case, the name kept as given), else the built-in language.
QString ChoisirLangue(const QStringList &listeLangues, const QString &langue);

// The credit label of the settings page: the translator's name, or the
// address when the section names nobody; hidden when both are empty.
struct TCreditTraduction
{
    QString Libelle;
    QString Bulle;
    bool Visible = false;
};
TCreditTraduction CreditTraduction(const QString &nom, const QString &mail);

// The credit of the language in force.
const TCreditTraduction &CreditLangue();
// The name of the language in force, as the chooser shows it (the built-in
// one until a language is applied).
QString LangueAppliquee();

// The shipped languages (the resource "Traduction", kept in UTF-8 in the
// sources), as text.
QString RessourceLangue();
// Writes the shipped languages as the language file, in Windows-1252 as the
// file is read and written everywhere. Throws ErreurRessource when the
// resource is missing or the file cannot be written.
void InstallerRessourceLangue(const QString &cheminLangue);

// Applies the section named langue of the language file; listeLangues are
// the chooser's items (the file's sections). The language applied is
// written to the settings file as [Général] "Langue" first: when that file
// cannot be written, EAdminRights is raised with its path and nothing is
// applied. Gives the name applied (the chooser's text). Main thread only.
QString AppliquerLangue(const QString &cheminLangue, const QStringList &listeLangues, const QString &langue);

} // namespace ondi
