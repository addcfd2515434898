// A lenient tag scanner for streaming servers' status pages, which are often
// not well-formed XML (unclosed tags, HTML, stray "<", unquoted values). It
// never rejects a page; it builds whatever tree the tags give:
// - the first tag is the root, so a page opening with "<?xml ...?>" has the
//   declaration (named "?xml") as its root and its real root as a child;
// - comments ("<!--" to "-->", or to the end of the text when unterminated)
//   after the root tag become document comments and are cut from the text;
// - "<x/>" is an empty child; "</...>" closes the current element whatever
//   its name; any other tag opens a child that becomes the current element;
// - an element keeps its raw text only when it has no children;
// - nothing is decoded: no entities, no CDATA;
// - the scan stops at the end of the tags or when a tag comes after the
//   root has been closed;
// - a page of more than kNoeudsAnalyseMax elements, attributes and comments
//   is refused as a whole.
#pragma once

#include "foundation/xml_document.h"

#include <QByteArray>

namespace ondi {

// Each element of the tree costs a few hundred bytes, against the 4 bytes of
// an "<a/>": without a bound, a reply of a few megabytes would take
// gigabytes. The largest real status pages are the listener lists: Icecast
// writes 5 to 8 elements and attributes per listener, Shoutcast up to 10, so
// 250,000 holds a list of 25,000 to 50,000 listeners on one server, several
// times a big station's audience; a stats page of 1,000 mounts is 40,000.
// The tree then stays under about 100 MB.
inline constexpr qsizetype kNoeudsAnalyseMax = 250000;

class TXMLParser
{
    Q_DISABLE_COPY_MOVE(TXMLParser)

public:
    TXMLParser();
    ~TXMLParser();

    // The document filled by Analyser, owned by the parser.
    TXMLDocument *Document() const { return document_.get(); }

    // Empties the document and fills it from texte. True when a root was
    // found; a text without any complete tag leaves the document empty, and
    // so does a text that holds more than kNoeudsAnalyseMax elements,
    // attributes and comments together (false).
    bool Analyser(const QString &texte);
    // A page as received: UTF-8 when well formed, else Windows-1252.
    bool Analyser(const QByteArray &octets);

    // CR LF pairs become blanks; the i-th "=" (from 0) takes as value the
    // text between the (2i+1)-th and (2i+2)-th double quotes (empty when the
    // text has too few) and as name the text between the last blank or "="
    // before it (or the start) and the "=".
    static void AnalyserAttributs(TXMLTag *element, const QString &texte);

private:
    std::unique_ptr<TXMLDocument> document_;
};

} // namespace ondi
