#include "foundation/xml_envelope.h"

#include "foundation/dates.h"
#include "foundation/platform/program.h"
#include "foundation/zip.h"

namespace ondi {

QString DeclarationXML()
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

TXMLTag *CreerEnveloppe(TXMLDocument &document)
{
    return CreerEnveloppe(document, VersionProgramme(4));
}

TXMLTag *CreerEnveloppe(TXMLDocument &document, const QString &version)
{
    TXMLTag *racine = document.AjouterBalise(nullptr, QStringLiteral("Ondivelkaster"));
    if (!racine)
        return nullptr;
    racine->FermetureSeparee = true;
    racine->AjouterAttribut(QStringLiteral("version"), version);
    return racine;
}

TXMLTag *AjouterTimestamp(TXMLDocument &document, TXMLTag *parent, qint64 momentLocal)
{
    if (!parent)
        return nullptr;
    return document.AjouterBalise(parent, QStringLiteral("timestamp"), QString::number(UnixLocaleVersUTC(momentLocal)));
}

QStringList LignesDocumentXML(const TXMLDocument &document)
{
    QStringList lignes{DeclarationXML()};
    document.EnregistrerDansListe(lignes, document.Racine());
    return lignes;
}

QByteArray TexteDocumentXML(const TXMLDocument &document)
{
    QByteArray texte;
    for (const QString &ligne : LignesDocumentXML(document)) {
        texte += ligne.toUtf8();
        texte += "\r\n";
    }
    return texte;
}

bool ArchiverDocumentXML(const TXMLDocument &document, const QString &nomDocument, QByteArray &archive)
{
    archive.clear();
    try {
        archive = CreerArchiveZip(nomDocument, TexteDocumentXML(document));
        return true;
    } catch (const ENanoZip &) {
        archive.clear();
        return false;
    }
}

QString NomArchiveDocument(const QString &nomDocument)
{
    const qsizetype point = nomDocument.lastIndexOf(u'.');
    const qsizetype separateur = qMax(nomDocument.lastIndexOf(u'/'), nomDocument.lastIndexOf(u'\\'));
    const QString base = point > separateur ? nomDocument.left(point) : nomDocument;
    return base + QStringLiteral(".zip");
}

QString EncoderEntitesHTML(const QString &texte)
{
    QString resultat;
    resultat.reserve(texte.size());
    for (const QChar c : texte) {
        switch (c.unicode()) {
        case u'&':
            resultat += u"&amp;";
            break;
        case u'<':
            resultat += u"&lt;";
            break;
        case u'>':
            resultat += u"&gt;";
            break;
        case u'"':
            resultat += u"&quot;";
            break;
        default:
            resultat += c;
        }
    }
    return resultat;
}

} // namespace ondi
