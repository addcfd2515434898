// The envelope shared by every XML document the program sends to a web
// script ("onair.xml", "historique.xml", "advertisers.xml") and by the
// playlist file: the declaration line, the root "Ondivelkaster" carrying the
// program's version, a "timestamp" in true UTC, UTF-8 text with CR LF after
// every line.
#pragma once

#include "foundation/xml_document.h"

#include <QByteArray>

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

} // namespace ondi
