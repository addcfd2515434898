// The envelope shared by every XML document the program sends to a web
// script ("onair.xml", "historique.xml", "advertisers.xml") and by the
// playlist file: the declaration line, the root "Ondivelkaster" carrying the
// program's version, a "timestamp" in true UTC, UTF-8 text with CR LF after
// every line.
#pragma once

#include "foundation/xml_document.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace ondi {

// <?xml version="1.0" encoding="UTF-8"?>
QString DeclarationXML();

// Makes the root "Ondivelkaster" (FermetureSeparee set) with the attribute
// "version"; by default the program's four-part version. None when the
// document already has a root.
TXMLTag *CreerEnveloppe(TXMLDocument &document);
TXMLTag *CreerEnveloppe(TXMLDocument &document, const QString &version);

// Appends "timestamp" to parent: momentLocal, a local Unix time, as true
// UTC Unix seconds in decimal (web scripts compare it with their own clock).
TXMLTag *AjouterTimestamp(TXMLDocument &document, TXMLTag *parent, qint64 momentLocal);

// The declaration line followed by the lines of the root (none without one).
QStringList LignesDocumentXML(const TXMLDocument &document);
// Those lines in UTF-8, each followed by CR LF (the last one included).
QByteArray TexteDocumentXML(const TXMLDocument &document);

// The document text (TexteDocumentXML) as the only entry, named nomDocument
// ("onair.xml"), of a ZIP archive. False, with archive empty, when the
// archive cannot be written.
bool ArchiverDocumentXML(const TXMLDocument &document, const QString &nomDocument, QByteArray &archive);
// The archive's name: nomDocument's base name with ".zip" ("onair.zip").
QString NomArchiveDocument(const QString &nomDocument);

// "&", "<", ">" and the double quote as "&amp;", "&lt;", "&gt;", "&quot;":
// the encoding the on-air and history documents apply to their texts before
// the writer escapes them again, so that "&" travels as "&#38;amp;".
QString EncoderEntitesHTML(const QString &texte);

// An element holding a text (HTML entities encoded) or a number.
TXMLTag *AjouterElement(TXMLDocument &d, TXMLTag *parent, const char *nom, const QString &texte);
TXMLTag *AjouterElement(TXMLDocument &d, TXMLTag *parent, const char *nom, qint64 valeur);
// The element only when the text is not empty.
void AjouterElementSiTexte(TXMLDocument &d, TXMLTag *parent, const char *nom, const QString &texte);

// A title with its artist, as the documents sent to the station's web site
// describe it (the title on air, the recent plays).
struct TChansonXML
{
    qint64 Id = 0;
    QString Titre;
    qint64 ArtisteId = 0;
    QString Alias; // the stored artist name
    QString Nom;
    QString Prenom;
    qint64 InterpretesPresents = 0;
    qint64 Duree = 0;
    QString Auteur;
    QString Compositeur;
    QString Marque;
    QString Isrc;
    QString ReferenceCommerciale;
    QString CodeBarre;
    qint64 Rondelle = 0;
    qint64 Piste = 0;
    QString Genre;          // code
    QString LibelleGenre;   // its label, empty when unknown
    QString Support;        // code
    QString LibelleSupport; // its label, empty when unknown
};

// The element "song" of a title under parent; with debutUTC, its "start"
// follows the title.
TXMLTag *AjouterChansonXML(TXMLDocument &d, TXMLTag *parent, const TChansonXML &c,
                           std::optional<qint64> debutUTC = std::nullopt);

} // namespace ondi
