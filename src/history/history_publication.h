// The recent history as the station publishes it: the plays of the last
// days as an XML document ("historique.xml", or a playlist file ending in
// ".xml") or as a self-refreshing XHTML page for any other playlist file.
#pragma once

#include "history/playlist_columns.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ondi {

class TXMLDocument;

// The station details of the "radio" element, as the options page holds them.
struct TStationPublication
{
    QString Nom;
    QString Url;
    QString Contact;
    QString Mail;
    QString Telephone;
};

// One play of the period with its title, its artist and the listener counts
// of its row and of the row after it.
struct TDiffusionPubliee
{
    qint64 Date = 0;
    // Seconds until the next row; none for the newest row of the history.
    std::optional<qint64> Duree;
    int Auditeurs = 0;
    int AuditeursSuivants = 0;
    qint64 TitreId = 0;
    QString Titre;
    qint64 ArtisteId = 0;
    QString Artiste;
    QString Nom;
    QString Prenom;
    int InterpretesPresents = 0;
    int DureeMoyenne = 0;
    QString Auteur;
    QString Compositeur;
    QString Marque;
    QString Isrc;
    QString Reference;
    QString CodeBarre;
    int Rondelle = 0;
    int Piste = 0;
    QString Genre;
    QString Support;
};

// The plays with date in [maintenant - jours x 86400, maintenant), newest
// first, in one query. A database error ends the list where it happened.
QList<TDiffusionPubliee> LireDiffusionsPubliees(qint64 maintenant, int jours);

// Everything a published document is made from; maintenant is local Unix
// seconds, Version the program's four-part version (empty: the running one).
struct TDonneesPublication
{
    TStationPublication Station;
    QList<TDiffusionPubliee> Diffusions;
    qint64 Maintenant = 0;
    QString Version;
    // Copies of the genre and support tables: the worker may not read the
    // main thread's ones.
    QList<TGenre> Genres;
    QList<TGenre> Supports;
};

// The listeners published for a play: its own count when 1 or more, else
// the next row's when 1 or more, else -1.
int AuditeursPublies(const TDiffusionPubliee &d);

void ConstruireDocumentHistorique(TXMLDocument &document, const TDonneesPublication &donnees);
// The XML document's bytes: UTF-8, CR LF after every line.
QByteArray TexteDocumentHistorique(const TDonneesPublication &donnees);
// The XHTML page's bytes: UTF-8, CR LF after every line.
QByteArray PageHistoriqueXHTML(const TDonneesPublication &donnees);

// The playlist file's bytes for chemin: the XML document when its
// extension is ".xml" in any case, else the XHTML page.
QByteArray ContenuFichierPlaylist(const QString &chemin, const TDonneesPublication &donnees);

// Writes ContenuFichierPlaylist beside chemin and renames it over chemin, so
// a reader never sees half a file. Nothing is written when chemin has no
// folder part or its folder does not exist. False when nothing was written.
bool EcrireFichierPlaylist(const QString &chemin, const TDonneesPublication &donnees);

} // namespace ondi
