/*
 * Builds the documents sent to web scripts and turns a finished tree into lines, CR LF bytes or a
 * ZIP archive. A caller makes the root, adds elements below it, then asks for the output. The
 * output functions take the document as const and write its layout as it stands, so MettreEnForme
 * has to run once the tree is complete. Texts added through AjouterElement are entity-encoded here
 * and escaped again by the writer.
 */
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
    // Puts the closing tag on its own line even for a root without children, unless MettreEnForme
    // is run on it later.
    racine->FermetureSeparee = true;
    racine->AjouterAttribut(QStringLiteral("version"), version);
    return racine;
}

TXMLTag *AjouterTimestamp(TXMLDocument &document, TXMLTag *parent, qint64 momentLocal)
{
    // Without this test, AjouterBalise would take the missing parent as a request for a root.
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
    // Cleared first so that no earlier content survives a failure. Only ENanoZip becomes false;
    // another exception goes through to the caller.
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
    // A dot counts only after the last separator: in "a.b/onair" the dot is at 1 and the separator
    // at 3, so the result is "a.b/onair.zip". With neither, both are -1 and the whole name is
    // kept.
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

TXMLTag *AjouterElement(TXMLDocument &d, TXMLTag *parent, const char *nom, const QString &texte)
{
    // Only the text is encoded; nom goes into the tag as given and has to be a valid element name
    // already.
    return d.AjouterBalise(parent, QString::fromLatin1(nom), EncoderEntitesHTML(texte));
}

TXMLTag *AjouterElement(TXMLDocument &d, TXMLTag *parent, const char *nom, qint64 valeur)
{
    return d.AjouterBalise(parent, QString::fromLatin1(nom), QString::number(valeur));
}

void AjouterElementSiTexte(TXMLDocument &d, TXMLTag *parent, const char *nom, const QString &texte)
{
    if (!texte.isEmpty())
        AjouterElement(d, parent, nom, texte);
}

// The order of the calls is the order of the children in the document. Optional values that are
// empty or zero give no element at all, whereas id, title, artist, genre and support are written
// even when empty. parent must be an element: without one, song would become the root of a
// document that has none.
TXMLTag *AjouterChansonXML(TXMLDocument &d, TXMLTag *parent, const TChansonXML &c, std::optional<qint64> debutUTC)
{
    TXMLTag *song = AjouterElement(d, parent, "song", QString());
    AjouterElement(d, song, "id", c.Id);
    AjouterElement(d, song, "title", c.Titre);
    if (debutUTC)
        AjouterElement(d, song, "start", *debutUTC);
    TXMLTag *artist = AjouterElement(d, song, "artist", QString());
    AjouterElement(d, artist, "id", c.ArtisteId);
    AjouterElement(d, artist, "alias", c.Alias);
    AjouterElementSiTexte(d, artist, "name", c.Nom);
    AjouterElementSiTexte(d, artist, "first_name", c.Prenom);
    // Tested against 0 and not for being positive, so a negative value is written too, unlike
    // Duree and Piste.
    if (c.InterpretesPresents != 0)
        AjouterElement(d, artist, "present", c.InterpretesPresents);
    if (c.Duree > 0)
        AjouterElement(d, song, "average_duration", c.Duree);
    AjouterElementSiTexte(d, song, "author", c.Auteur);
    AjouterElementSiTexte(d, song, "type_setter", c.Compositeur);
    AjouterElementSiTexte(d, song, "mark_label", c.Marque);
    AjouterElementSiTexte(d, song, "isrc_code", c.Isrc);
    AjouterElementSiTexte(d, song, "upc_code", c.ReferenceCommerciale);
    AjouterElementSiTexte(d, song, "barcode", c.CodeBarre);
    // The disk number depends on the track: with Piste at 0, Rondelle is left out even when it is
    // set.
    if (c.Piste > 0) {
        AjouterElement(d, song, "disk_number", c.Rondelle);
        AjouterElement(d, song, "track", c.Piste);
    }
    TXMLTag *genre = AjouterElement(d, song, "genre", c.LibelleGenre);
    // Attribute values bypass AjouterElement, so the code is encoded here to match the texts.
    genre->AjouterAttribut(QStringLiteral("typ"), EncoderEntitesHTML(c.Genre));
    TXMLTag *support = AjouterElement(d, song, "support", c.LibelleSupport);
    support->AjouterAttribut(QStringLiteral("typ"), EncoderEntitesHTML(c.Support));
    return song;
}

} // namespace ondi
