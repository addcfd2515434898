// The recent history as the station publishes it: the plays of the last
// days as an XML document ("historique.xml", or a playlist file ending in
// ".xml") or as a self-refreshing XHTML page for any other playlist file.
#pragma once

#include "foundation/workers.h"
#include "history/playlist_columns.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace ondi {

class TXMLDocument;
class TIdMultiPartFormDataStreamEx;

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

// The form of the post: "historique.zip", built in memory and holding
// "historique.xml", as the field "historique", then "motdepasse" when a
// password is set.
void RemplirFormulaireHistorique(TIdMultiPartFormDataStreamEx &formulaire, const QByteArray &archive,
                                 const QString &motDePasse);

// Posts the document to the companion script at adresse (trimmed), http
// or https only; the reply is not read. False when nothing went out whole.
bool EnvoyerHistorique(const QString &adresse, const TDonneesPublication &donnees, const QString &motDePasse);

// One publication to the companion script: reads the plays of the last
// jours days on its own thread, posts them, then calls terminer on the main
// thread, whatever happened, unless it was stopped.
class TThreadEnvoiPlaylistURL final : public TThreadTravail
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TThreadEnvoiPlaylistURL)

public:
    // donnees carries the station details, the version and the label
    // tables; its plays and its moment are read when the worker runs.
    TThreadEnvoiPlaylistURL(const QString &adresse, TDonneesPublication donnees, int jours, QString motDePasse,
                            std::function<qint64()> horloge, std::function<void()> terminer);

protected:
    void Executer() override;

private:
    const QString m_adresse;
    TDonneesPublication m_donnees;
    const int m_jours;
    const QString m_motDePasse;
    const std::function<qint64()> m_horloge;
    const std::function<void()> m_terminer;
};

} // namespace ondi
