// What the script viewer shows and saves, apart from its window: the save
// dialog's filter and proposed file, the text of a companion script, and the
// bytes written for it.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "foundation/script_request.h"

namespace ondi {

// The filter in the "label|patterns|label|patterns" form: STRING148 + "|*.php",
// where a non-empty extension replaces every "php" in any case (Fichiers PLS
// and *.PLS), then "|" + STRING121 + "|*.*".
QString FiltreEnregistrementScript(const QString &extension);
// The same filter as a file dialog takes it ("label (patterns);;..."). File
// names are case-sensitive here, so each pattern is offered in its lower and
// upper case too, and "*.*" becomes "*" (a file without a dot still counts).
QString FiltreVersQt(const QString &filtre);

// The last path segment of the URL, as typed (before any "?" or "#"); empty
// when the path ends with "/" or there is none.
QString DocumentURL(const QString &url);
// The save dialog's file name once a script is shown: with a URL, its
// document in the folder of precedent (precedent unchanged when the URL has
// no document); without a URL, nomPropose in that folder (precedent
// unchanged when nomPropose is empty too).
QString NomFichierPropose(const QString &precedent, const QString &nomPropose, const QString &url);

// The bytes of the companion script named nom, looked up under ":/scripts/"
// without regard to case; nothing when there is none or it cannot be read.
std::optional<QByteArray> LireRessourceScript(const QString &nom);
// The script's text: its bytes as UTF-8 when they are well formed, else byte
// for byte as Windows-1252. Then, when recherche is not empty, every
// occurrence of it (case counts) becomes remplacement; then each of autres
// likewise, in order.
QString TexteScript(const QByteArray &octets, const QString &recherche, const QString &remplacement,
                    const TRemplacementsScript &autres = {});

// Every line end (LF, CR or CR LF) as LF: the form the viewer's memo holds.
QString LignesUnix(const QString &texte);
// The saved form: UTF-8 without a byte-order mark, lines ended by CR LF.
QByteArray OctetsScriptEnregistre(const QString &texte);
// Creates or replaces the file with OctetsScriptEnregistre(texte). On
// failure the file is left as it was and erreur says why.
bool EcrireScript(const QString &chemin, const QString &texte, QString &erreur);

} // namespace ondi
