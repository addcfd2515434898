/*
 * Checks an XML writer, its element tree, a forgiving parser and some text search helpers against
 * exact expected strings and bytes. Writer tests build a tree through TXMLDocument, let
 * MettreEnForme set the indentation levels, and compare the serialised bytes. Parser tests go the
 * other way: text enters TXMLParser, and the resulting tree is flattened to one string by decrire
 * or probed with TrouverBalise. Each test creates its own documents and parsers, so tests do not
 * depend on one another's order. The timestamp test relies on the time zone set by the test main,
 * and two server pages are read from fixture files.
 */
#include "foundation/text_search.h"
#include "foundation/xml.h"

#include "foundation/dates.h"
#include "foundation/encodings.h"
#include "foundation/platform/program.h"

#include "support/environment.h"

#include <QFile>
#include <QRandomGenerator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "support/zip_reader.h"
#include <zlib.h>

using namespace ondi;

namespace {

// One line per element, depth first: "Niveau:name[a=v;...]"text"/" where
// the final "/" marks FermetureSeparee. Only used on small trees.
void decrire(const TXMLTag *e, QStringList &lignes)
{
    QString ligne = QString::number(e->Niveau) + u':' + e->Nom();
    if (e->NombreAttributs() > 0) {
        QStringList paires;
        for (int i = 0; i < e->NombreAttributs(); ++i)
            paires << e->Attribut(i)->Nom + u'=' + e->Attribut(i)->Valeur;
        ligne += u'[' + paires.join(u';') + u']';
    }
    if (!e->Texte.isEmpty())
        ligne += u'"' + e->Texte + u'"';
    if (e->FermetureSeparee)
        ligne += u'/';
    lignes << ligne;
    // The recursion visits children right after their parent, so list order plus Niveau is enough
    // to rebuild the nesting. It uses one stack frame per level, whereas the 200000-level trees
    // further down are walked with a loop.
    for (int i = 0; i < e->NombreEnfants(); ++i)
        decrire(e->Enfant(i), lignes);
}

// Flattens a whole document to one line, elements separated by a vertical bar, so a table row can
// hold the expected tree as a single literal. A document without a root gives an empty string.
QString decrire(const TXMLDocument &d)
{
    QStringList lignes;
    if (d.Racine())
        decrire(d.Racine(), lignes);
    return lignes.join(u'|');
}

QByteArray lireFixture(const char *nom)
{
    QFile f(test::CheminFixture(QStringLiteral("xml/") + QLatin1String(nom)));
    // EXPECT is used because the ASSERT macros need a function returning void. If the file does
    // not open, readAll returns an empty array, and a caller that asserts on Analyser stops there.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nom;
    return f.readAll();
}

QString attribut(const TXMLTag *e, const QString &nom)
{
    // The null test sits in the loop condition, so a null element yields an empty string instead
    // of a crash. The first attribute of that name wins. An absent attribute and an empty value
    // compare equal here, so this helper cannot tell them apart.
    for (int i = 0; e && i < e->NombreAttributs(); ++i)
        if (e->Attribut(i)->Nom == nom)
            return e->Attribut(i)->Valeur;
    return {};
}

} // namespace

// --- Writer -------------------------------------------------------------------

TEST(XMLEcriture, EnveloppeOctetPourOctet)
{
    TXMLDocument d;
    TXMLTag *racine = CreerEnveloppe(d, QStringLiteral("5.1.0.12"));
    ASSERT_NE(racine, nullptr);
    TXMLTag *horodatage = d.AjouterBalise(racine, QStringLiteral("timestamp"), QStringLiteral("123"));
    // Elements start at Niveau 0, so before any formatting the child is written flush with the
    // root. Lines end in CR LF, the last one included.
    EXPECT_EQ(TexteDocumentXML(d),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                         "<Ondivelkaster version=\"5.1.0.12\">\r\n"
                         "<timestamp>123</timestamp>\r\n"
                         "</Ondivelkaster>\r\n"));
    // The writer indents each line by two spaces per level of that element's own Niveau. Raising
    // only the child moves only its line.
    horodatage->Niveau = 1;
    EXPECT_EQ(TexteDocumentXML(d),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                         "<Ondivelkaster version=\"5.1.0.12\">\r\n"
                         "  <timestamp>123</timestamp>\r\n"
                         "</Ondivelkaster>\r\n"));
    // A second root is refused, the first one kept.
    EXPECT_EQ(CreerEnveloppe(d, QStringLiteral("9")), nullptr);
    EXPECT_EQ(attribut(d.Racine(), QStringLiteral("version")), QStringLiteral("5.1.0.12"));
}

TEST(XMLEcriture, TimestampEnUTCEtMiseEnForme)
{
    // Test main pins Europe/Paris: summer is UTC+2, winter UTC+1.
    const qint64 ete = 1782907200;   // 2026-07-01 12:00 local, as local Unix time
    // These values are local clock time counted as if it were UTC, so conversion subtracts the
    // zone offset: 1782907200 - 7200 = 1782900000 in summer and 1768478400 - 3600 = 1768474800 in
    // winter. Checking both seasons catches a conversion that applies one fixed offset.
    const qint64 hiver = 1768478400; // 2026-01-15 12:00 local
    TXMLDocument d;
    TXMLTag *racine = CreerEnveloppe(d, QStringLiteral("1.2.3.4"));
    AjouterTimestamp(d, racine, ete);
    TXMLTag *onair = d.AjouterBalise(racine, QStringLiteral("onair"));
    d.AjouterBalise(onair, QStringLiteral("start"))->Texte = QString::number(UnixLocaleVersUTC(hiver));
    d.AjouterBalise(onair, QStringLiteral("vide"));
    // Levels are assigned once the tree is complete: root 0, timestamp and onair 1, start and vide
    // 2, hence four spaces before the last two. An empty leaf is written as an opening and closing
    // pair on one line, not in the self-closing form.
    MettreEnForme(racine);
    EXPECT_EQ(TexteDocumentXML(d),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                         "<Ondivelkaster version=\"1.2.3.4\">\r\n"
                         "  <timestamp>1782900000</timestamp>\r\n"
                         "  <onair>\r\n"
                         "    <start>1768474800</start>\r\n"
                         "    <vide></vide>\r\n"
                         "  </onair>\r\n"
                         "</Ondivelkaster>\r\n"));
}

TEST(XMLEcriture, VersionParDefautEstCelleDuProgramme)
{
    TXMLDocument d;
    CreerEnveloppe(d);
    // Comparing with the function instead of a literal keeps this test valid when the program's
    // version changes.
    EXPECT_EQ(attribut(d.Racine(), QStringLiteral("version")), VersionProgramme(4));
}

TEST(XMLEcriture, Echappements)
{
    struct Cas
    {
        const char *texte;
        // Expected escaping in element text, where ampersand and both angle brackets become
        // decimal references.
        const char *enTexte;
        // Expected escaping inside an attribute value. It differs from enTexte only in that double
        // quotes become &#34;, since the writer delimits values with double quotes; single quotes
        // stay as they are.
        const char *enValeur;
    };
    const Cas cas[] = {
        {"Tom & Jerry <live>", "Tom &#38; Jerry &#60;live&#62;", "Tom &#38; Jerry &#60;live&#62;"},
        // An escape's own "&" is not escaped again.
        {"&#38;", "&#38;#38;", "&#38;#38;"},
        // Quotes stay in text; in a value they would end the attribute.
        {"say \"hi\" 'x'", "say \"hi\" 'x'", "say &#34;hi&#34; 'x'"},
        {"\" onload=\"x", "\" onload=\"x", "&#34; onload=&#34;x"},
        {"été ♫", "été ♫", "été ♫"},
        {"", "", ""},
    };
    for (const Cas &c : cas) {
        const QString texte = QString::fromUtf8(c.texte);
        // The second argument switches escaping on; with false the text must come back unchanged,
        // which the next check confirms.
        EXPECT_EQ(EchapperXML(texte, true), QString::fromUtf8(c.enTexte)) << c.texte;
        EXPECT_EQ(EchapperXML(texte, false), texte) << c.texte;
        TXMLTag e(QStringLiteral("genre"), texte);
        e.AjouterAttribut(QStringLiteral("typ"), texte);
        // TexteOuverture returns the opening tag followed directly by the text, without the
        // closing tag, so value and text escaping are both visible in one string.
        EXPECT_EQ(e.TexteOuverture(true),
                  QStringLiteral("<genre typ=\"") + QString::fromUtf8(c.enValeur) + QStringLiteral("\">")
                      + QString::fromUtf8(c.enTexte))
            << c.texte;
        EXPECT_EQ(e.TexteOuverture(false), QStringLiteral("<genre typ=\"") + texte + QStringLiteral("\">") + texte)
            << c.texte;
    }
    // The on-air and history texts are HTML-encoded before the writer sees them.
    EXPECT_EQ(EchapperXML(EncoderEntitesHTML(QStringLiteral("R&B")), true), QStringLiteral("R&#38;amp;B"));
    // The two encoders differ: this one writes named entities, the XML writer decimal references.
    // Chained, R&B becomes R&amp;B and then R&#38;amp;B, so an XML reader gets back R&amp;B, which
    // still needs HTML decoding.
    EXPECT_EQ(EncoderEntitesHTML(QStringLiteral("<a href=\"x\">&</a>")),
              QStringLiteral("&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;"));
}

TEST(XMLEcriture, ValeurHostileNeCassePasLeDocument)
{
    // A genre code from an imported file must come back intact from a strict
    // XML reader, as the web scripts read it.
    const QString code = QStringLiteral("\"/><x y=\"<&>'");
    const QString texte = QStringLiteral("Rock \"n\" <Roll> & co");
    TXMLDocument d;
    TXMLTag *racine = CreerEnveloppe(d, QStringLiteral("1"));
    TXMLTag *genre = d.AjouterBalise(racine, QStringLiteral("genre"), texte);
    genre->AjouterAttribut(QStringLiteral("typ"), code);
    MettreEnForme(racine);

    // The check uses Qt's reader because TXMLParser decodes nothing and could not show that the
    // original strings come back.
    QXmlStreamReader lecteur(TexteDocumentXML(d));
    int genres = 0;
    while (!lecteur.atEnd()) {
        if (lecteur.readNext() == QXmlStreamReader::StartElement && lecteur.name() == u"genre") {
            ++genres;
            EXPECT_EQ(lecteur.attributes().value(QLatin1String("typ")), code);
            // A quote left unescaped in the code would end the value early and let the rest be
            // read as further markup, so exactly one attribute must be present.
            EXPECT_EQ(lecteur.attributes().size(), 1);
            // This must come after the attribute checks, because readElementText moves the reader
            // on to the closing tag. It also raises an error on a child element, so a bracket
            // leaking out of the text would show up in hasError.
            EXPECT_EQ(lecteur.readElementText(), texte);
        }
    }
    // atEnd is also true after a parse error, so leaving the loop does not prove the document was
    // well formed.
    EXPECT_FALSE(lecteur.hasError()) << lecteur.errorString().toStdString();
    // Without this count the test would pass even if no genre element were met and the checks
    // inside the loop did not run.
    EXPECT_EQ(genres, 1);
}

TEST(XMLEcriture, LignesEtFermetures)
{
    TXMLDocument d;
    TXMLTag *r = d.AjouterBalise(nullptr, QStringLiteral("r"));
    d.AjouterBalise(r, QStringLiteral("c"));
    TXMLTag *s = d.AjouterBalise(r, QStringLiteral("s"), QStringLiteral("t"));
    // FermetureSeparee puts the closing tag on its own line even though this element has no
    // children, and that line takes the same indentation: Niveau 2 gives four spaces on both.
    s->FermetureSeparee = true;
    s->Niveau = 2;
    // r has children but no FermetureSeparee: its closing still follows them.
    QStringList lignes{QStringLiteral("avant")};
    // The lines are appended, so the entry already in the list must stay first.
    d.EnregistrerDansListe(lignes, r);
    EXPECT_EQ(lignes, QStringList({"avant", "<r>", "<c></c>", "    <s>t", "    </s>", "</r>"}));
    // A null element adds nothing, so the count stays at six.
    d.EnregistrerDansListe(lignes, nullptr);
    EXPECT_EQ(lignes.size(), 6);
    TXMLDocument vide;
    // A document without a root still yields the XML declaration line.
    EXPECT_EQ(TexteDocumentXML(vide), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
}

TEST(XMLEcriture, ArchiveDuDocument)
{
    TXMLDocument d;
    CreerEnveloppe(d, QStringLiteral("5.1.0.12"));
    d.AjouterBalise(d.Racine(), QStringLiteral("radio_name"), QStringLiteral("Radio été"));
    QByteArray archive;
    ASSERT_TRUE(ArchiverDocumentXML(d, QStringLiteral("onair.xml"), archive));
    QString nom;
    // This call also fills nom with the name of the archive's single entry, so it has to run
    // before nom is compared. The entry keeps the .xml name; only the archive's own name, tested
    // below, changes to .zip.
    EXPECT_EQ(test::contenuUniqueZip(archive, nom), TexteDocumentXML(d));
    EXPECT_EQ(nom, QStringLiteral("onair.xml"));

    EXPECT_EQ(NomArchiveDocument(QStringLiteral("onair.xml")), QStringLiteral("onair.zip"));
    EXPECT_EQ(NomArchiveDocument(QStringLiteral("historique.xml")), QStringLiteral("historique.zip"));
    // Only a dot in the last path component counts as an extension. The one in the directory a.b
    // is left alone and .zip is appended.
    EXPECT_EQ(NomArchiveDocument(QStringLiteral("a.b/sans")), QStringLiteral("a.b/sans.zip"));
}

TEST(XMLEcriture, ArbreTresProfondEcritEtLibere)
{
    constexpr int profondeur = 200000;
    QStringList lignes;
    {
        // The inner scope destroys the document before the lines are checked, so freeing a tree
        // 200000 levels deep is tested too. Writing, searching, formatting or freeing with one
        // stack frame per level could exhaust the stack here.
        TXMLDocument d;
        TXMLTag *e = d.AjouterBalise(nullptr, QStringLiteral("a"));
        for (int i = 1; i < profondeur; ++i)
            e = d.AjouterBalise(e, QStringLiteral("a"));
        // Lines are collected before MettreEnForme while every Niveau is still 0. With two spaces
        // per level, the indentation of 200000 nested elements would add up to about 80 billion
        // characters.
        d.EnregistrerDansListe(lignes, d.Racine());
        EXPECT_EQ(d.TrouverBalise(QStringLiteral("absent"), d.Racine(), true), nullptr);
        MettreEnForme(d.Racine());
        EXPECT_EQ(e->Niveau, profondeur - 1);
    }
    // Each element with a child takes an opening and a closing line, and the innermost takes a
    // single line: 2 * 199999 + 1 = 399999. The innermost therefore sits at index 199999, after
    // the 199999 opening lines.
    ASSERT_EQ(lignes.size(), 2 * profondeur - 1);
    EXPECT_EQ(lignes.at(profondeur - 1), QStringLiteral("<a></a>"));
    EXPECT_EQ(lignes.last(), QStringLiteral("</a>"));
}

// --- Tree and document ----------------------------------------------------------

TEST(XMLArbre, RangsEnfantsEtEvenements)
{
    TXMLDocument d;
    QList<const TXMLTag *> changes;
    d.OnChange = [&](TXMLTag *e) { changes << e; };
    TXMLTag *r = d.AjouterBalise(nullptr, QStringLiteral("r"));
    TXMLTag *a1 = d.AjouterBalise(r, QStringLiteral("a"), QStringLiteral("1"));
    TXMLTag *b = d.AjouterBalise(r, QStringLiteral("b"));
    TXMLTag *a2 = d.AjouterBalise(r, QStringLiteral("a"));
    TXMLTag *A = d.AjouterBalise(r, QStringLiteral("A"));
    EXPECT_TRUE(d.Modifie);
    // Adding an element reports its parent, not the new element. The root has no parent and causes
    // no report, so five additions give four entries, each of them r.
    EXPECT_EQ(changes, QList<const TXMLTag *>({r, r, r, r}));
    b->AjouterAttribut(QStringLiteral("k"), QStringLiteral("v"));
    // An attribute change, by contrast, reports the element that carries the attribute.
    EXPECT_EQ(changes.last(), b);

    // Rang is 0 for the root and otherwise counts from 1 among siblings of exactly the same name.
    // Case matters, so A has rank 1 although two elements named a come before it.
    EXPECT_EQ(r->Rang(), 0);
    EXPECT_EQ(a1->Rang(), 1);
    EXPECT_EQ(a2->Rang(), 2);
    EXPECT_EQ(A->Rang(), 1);
    EXPECT_EQ(b->Rang(), 1);
    EXPECT_EQ(a2->Parent(), r);
    EXPECT_EQ(a2->Niveau, 0);
    EXPECT_FALSE(a2->FermetureSeparee);

    EXPECT_EQ(r->NombreEnfants(), 4);
    EXPECT_EQ(r->CompterEnfantsNommes(QStringLiteral("a")), 2);
    EXPECT_EQ(r->CompterEnfantsNommes(QStringLiteral("z")), 0);
    EXPECT_EQ(r->EnfantNomme(QStringLiteral("a")), a1);
    EXPECT_EQ(r->EnfantNomme(QStringLiteral("A")), A);
    EXPECT_EQ(r->EnfantNomme(QStringLiteral("B")), nullptr);
    // Enfant and Attribut take indexes from 0, unlike Rang, and return null outside the range.
    // With four children the last valid index is 3.
    EXPECT_EQ(r->Enfant(-1), nullptr);
    EXPECT_EQ(r->Enfant(4), nullptr);
    EXPECT_EQ(b->Attribut(1), nullptr);
    EXPECT_EQ(b->Attribut(0)->Valeur, QStringLiteral("v"));

    // An element added without the document does not report to it.
    TXMLTag *libre = a1->AjouterEnfant(QStringLiteral("x"));
    EXPECT_TRUE(d.Modifie);
    // The flag is already true from the earlier additions, so it must be cleared first for the
    // next check to mean anything.
    d.Modifie = false;
    libre->AjouterAttribut(QStringLiteral("k"), QString());
    EXPECT_FALSE(d.Modifie);

    TComment *c0 = d.AjouterCommentaire(QStringLiteral("un"));
    TComment *c1 = d.AjouterCommentaire(QStringLiteral("deux"));
    // Comments are named by a counter starting at 0 in the order they were added, so the number in
    // the name matches the index passed to Commentaire.
    EXPECT_EQ(c0->Nom(), QStringLiteral("Comment0"));
    EXPECT_EQ(c1->Nom(), QStringLiteral("Comment1"));
    EXPECT_EQ(d.Commentaire(1)->Texte, QStringLiteral("deux"));
    EXPECT_EQ(d.Commentaire(2), nullptr);

    // Emptying must remove the root as well as the comments, because a document that has a root
    // refuses another. The last check shows that a new root is accepted again.
    d.Vider();
    EXPECT_EQ(d.Racine(), nullptr);
    EXPECT_EQ(d.NombreCommentaires(), 0);
    EXPECT_NE(d.AjouterBalise(nullptr, QStringLiteral("neuf")), nullptr);
}

TEST(XMLArbre, TrouverBalise)
{
    TXMLDocument d;
    TXMLTag *r = d.AjouterBalise(nullptr, QStringLiteral("r"));
    d.AjouterBalise(r, QStringLiteral("item"), QStringLiteral("A"));
    // This second item lies one level down, inside x, between the two direct children named item.
    // That position is what separates the plain from the recursive lookups below.
    d.AjouterBalise(d.AjouterBalise(r, QStringLiteral("x")), QStringLiteral("item"), QStringLiteral("B"));
    d.AjouterBalise(r, QStringLiteral("item"), QStringLiteral("C"));
    // The parentheses are part of these names. In the path x(a)(3) only the last group is a rank,
    // and in x(a) the group is not a number, so the whole string is the name.
    for (const char *t : {"x1", "x2", "x3"})
        d.AjouterBalise(r, QStringLiteral("x(a)"), QLatin1String(t));
    TXMLTag *profond = d.AjouterBalise(d.AjouterBalise(r, QStringLiteral("deep")), QStringLiteral("y"));
    d.AjouterBalise(profond, QStringLiteral("z"), QStringLiteral("Z1"));
    d.AjouterBalise(r, QStringLiteral("z"), QStringLiteral("Z2"));
    d.AjouterBalise(r, QStringLiteral("last"));

    struct Cas
    {
        const char *chemin;
        bool recursif;
        const char *attendu; // the text of the element found, nullptr for none
    };
    // A number in final parentheses selects the nth match, from 1; zero, empty or huge numbers
    // find nothing. A recursive search counts matches across the whole subtree in depth-first
    // order, not by Rang: item(2) meets A, then B inside x, and returns B, while the plain search
    // skips x and returns C.
    const Cas cas[] = {
        {"item", false, "A"},
        {"item(2)", false, "C"},
        {"item(2)reste", false, "C"},
        {"item(3)", false, nullptr},
        {"item(0)", false, nullptr},
        {"item()", false, nullptr},
        {"item(99999999999999999999999)", false, nullptr},
        {"ITEM", false, nullptr},
        {"x(a)(3)", false, "x3"},
        {"x(a)", false, "x1"},
        // Depth first: the subtree of a child that does not match is searched
        // before the later children.
        {"z", false, "Z2"},
        {"z", true, "Z1"},
        {"item(2)", true, "B"},
        {"y", true, ""},
        {"absent", true, nullptr},
    };
    for (const Cas &c : cas) {
        const TXMLTag *e = d.TrouverBalise(QLatin1String(c.chemin), r, c.recursif);
        // Null is checked apart from the text because y is found with an empty text, which must
        // not be confused with no match. When an element is expected but missing, the text (none)
        // replaces it, so the row fails with a message instead of dereferencing null.
        if (!c.attendu)
            EXPECT_EQ(e, nullptr) << c.chemin;
        else
            EXPECT_EQ(e ? e->Texte : QStringLiteral("(none)"), QLatin1String(c.attendu)) << c.chemin;
    }
    // The table only proves that y has an empty text; this proves it is the very element that was
    // added.
    EXPECT_EQ(d.TrouverBalise(QStringLiteral("y"), r, true), profond);
    EXPECT_EQ(d.TrouverBalise(QStringLiteral("item"), nullptr, true), nullptr);
}

// --- Parser ---------------------------------------------------------------------

TEST(XMLAnalyse, Table)
{
    struct Cas
    {
        const char *texte;
        // Expected output of decrire, root first. Comments do not appear in it and are counted
        // separately.
        const char *arbre;
        int commentaires;
    };
    // The trailing slash appears only on elements that had children when a closing tag ended them,
    // so an empty closed element has none. An XML declaration is an ordinary element with no
    // closing tag: it becomes the root at level 0 and the real top element sits below it at level
    // 1. Text is stored when the closing tag arrives, so the t in the unclosed a, b, c row is
    // lost. In the br row, the closing p ends the innermost open br and gives it the text 4.
    const Cas cas[] = {
        {"<?xml?><a><b>t</b><c/></a>", "0:?xml?|1:a/|2:b\"t\"|2:c", 0},
        {"<source mount=\"/live\" x=\"1\"><!-- c --><listeners>5</listeners></source>",
         "0:source[mount=/live;x=1]/|1:listeners\"5\"", 1},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r><e k=\"v w\"/></r>",
         "0:?xml[version=1.0;encoding=UTF-8]|1:r/|2:e[k=v w]", 0},
        // Nothing is decoded.
        {"<a>Tom &amp; Jerry &#233;</a>", "0:a\"Tom &amp; Jerry &#233;\"", 0},
        // Raw text, blanks and line breaks kept; dropped where there are children.
        {"<a>\r\n  <b> 1 </b>\r\n</a>", "0:a/|1:b\" 1 \"", 0},
        {"<a>x<b>y</b>z</a>", "0:a/|1:b\"y\"", 0},
        {"<a><c/>text</a>", "0:a/|1:c", 0},
        // Closing tags are not matched by name.
        {"<a><b>x</c></zz>", "0:a/|1:b\"x\"", 0},
        // Unclosed elements nest; nothing after the root is closed is read.
        {"<a><b><c>t", "0:a|1:b|2:c", 0},
        {"<a></a><b>x</b>", "0:a", 0},
        {"<p>Listeners<br>3<br>4</p>", "0:p|1:br|2:br\"4\"", 0},
        // Unquoted values take the quotes of later attributes.
        {"<font size=2 color=\"red\">x</font>", "0:font[size=red;color=]\"x\"", 0},
        {"<body bgcolor=#000000 text=#FFFFFF></body>", "0:body[bgcolor=;text=]", 0},
        {"<a x=\"1\"\r\ny=\"2\"/>", "0:a[x=1;y=2]", 0},
        // A stray "<" starts a tag that runs to the next ">".
        {"<a>1 < 2</a>", "0:a|1:", 0},
        {"<a>x<!--c-->y</a>", "0:a\"xy\"", 1},
        {"<a><!-- <b>x</b> --><c>y</c><!----></a>", "0:a/|1:c\"y\"", 2},
        {"<a><b>1</b><!-- never closed <c>2</c></a>", "0:a|1:b\"1\"", 1},
        {"<><//></>", "0:|1:/|1:", 0},
    };
    for (const Cas &c : cas) {
        TXMLParser p;
        EXPECT_TRUE(p.Analyser(QString::fromUtf8(c.texte))) << c.texte;
        EXPECT_EQ(decrire(*p.Document()), QString::fromUtf8(c.arbre)) << c.texte;
        EXPECT_EQ(p.Document()->NombreCommentaires(), c.commentaires) << c.texte;
        // Building a tree by parsing does not count as a modification, unlike AjouterBalise called
        // from outside.
        EXPECT_FALSE(p.Document()->Modifie) << c.texte;
    }
}

TEST(XMLAnalyse, SansBaliseLeDocumentResteVide)
{
    // None of these texts has an opening bracket followed later by a closing one, so no tag is
    // ever completed and the parse must report failure.
    for (const char *texte : {"", "plain text", "a > b", "<unterminated", "x < y and no end"}) {
        TXMLParser p;
        // Left over from an earlier page, must go.
        p.Analyser(QStringLiteral("<old/>"));
        EXPECT_FALSE(p.Analyser(QString::fromUtf8(texte))) << texte;
        EXPECT_EQ(p.Document()->Racine(), nullptr) << texte;
    }
}

TEST(XMLAnalyse, CommentairesEtPositions)
{
    TXMLParser p;
    const QString texte = QStringLiteral("<a>1<!--x-->2<!-- y <b> --></a>");
    ASSERT_TRUE(p.Analyser(texte));
    ASSERT_EQ(p.Document()->NombreCommentaires(), 2);
    const TComment *c1 = p.Document()->Commentaire(1);
    EXPECT_EQ(c1->Nom(), QStringLiteral("Comment1"));
    EXPECT_EQ(c1->Texte, QStringLiteral(" y <b> "));
    // Debut is the index of the comment's first character and Fin the index just past its last,
    // both in the text passed to Analyser. Here they are 13 and 27, and the 14 characters between
    // them include the delimiters, which Texte leaves out.
    EXPECT_EQ(texte.mid(c1->Debut, c1->Fin - c1->Debut), QStringLiteral("<!-- y <b> -->"));
    // A comment splits the text but does not end it: the pieces 1 and 2 on either side are joined.
    EXPECT_EQ(p.Document()->Racine()->Texte, QStringLiteral("12"));
}

TEST(XMLAnalyse, AttributsSeuls)
{
    // Each equals sign yields one attribute, even one inside a quoted value. The name runs back
    // from the sign to the nearest blank, and quoted strings are handed out in order, the first to
    // the first sign. In a="h=1" the first sign takes the only quoted string, so the second one,
    // named "h, gets an empty value. In a="x y"b="2" the blank inside the value cuts the second
    // name down to y"b.
    const std::pair<const char *, const char *> cas[] = {
        {"a=\"1\" b=\"2\"", "a=1;b=2"},
        {"a=\"x y\"b=\"2\"", "a=x y;y\"b=2"},
        {"a=\"1\" b=c", "a=1;b="},
        // A name never reaches back over an earlier "=".
        {"a=\"h=1\"", "a=h=1;\"h="},
        {"===", "=;=;="},
        {"x=\"1\"\r\ny=\"2\"", "x=1;y=2"},
        {" =\"v\"", "=v"},
        {"", ""},
    };
    for (const auto &[texte, attendu] : cas) {
        TXMLTag e(QStringLiteral("e"));
        TXMLParser::AnalyserAttributs(&e, QString::fromUtf8(texte));
        QStringList paires;
        for (int i = 0; i < e.NombreAttributs(); ++i)
            paires << e.Attribut(i)->Nom + u'=' + e.Attribut(i)->Valeur;
        EXPECT_EQ(paires.join(u';'), QString::fromUtf8(attendu)) << texte;
    }
    // A null element must simply be tolerated; there is no result to check beyond returning.
    TXMLParser::AnalyserAttributs(nullptr, QStringLiteral("a=\"1\""));
}

TEST(XMLAnalyse, StatistiquesIcecast)
{
    TXMLParser p;
    ASSERT_TRUE(p.Analyser(lireFixture("icecast_admin_stats.xml")));
    const TXMLDocument &d = *p.Document();
    EXPECT_EQ(d.Racine()->Nom(), QStringLiteral("?xml"));
    // The declaration is the root, so icestats is its direct child and a plain search from the
    // root finds it at Niveau 1.
    const TXMLTag *stats = d.TrouverBalise(QStringLiteral("icestats"), d.Racine(), false);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->Niveau, 1);
    EXPECT_TRUE(stats->FermetureSeparee);
    EXPECT_EQ(stats->CompterEnfantsNommes(QStringLiteral("source")), 2);
    EXPECT_EQ(stats->EnfantNomme(QStringLiteral("listeners"))->Texte, QStringLiteral("2"));

    const TXMLTag *flux = d.TrouverBalise(QStringLiteral("source(2)"), stats, false);
    ASSERT_NE(flux, nullptr);
    EXPECT_EQ(attribut(flux, QStringLiteral("mount")), QStringLiteral("/stream"));
    EXPECT_EQ(flux->Rang(), 2);
    EXPECT_EQ(flux->EnfantNomme(QStringLiteral("listeners"))->Texte, QStringLiteral("2"));
    // Entities arrive exactly as the server sent them, so a caller showing this text has to decode
    // them itself.
    EXPECT_EQ(flux->EnfantNomme(QStringLiteral("genre"))->Texte, QStringLiteral("Pop &amp; Rock"));
    EXPECT_EQ(flux->EnfantNomme(QStringLiteral("title"))->Texte, QStringLiteral("Artist - Song &#233;t&#233;"));
    // Level 3 follows from the declaration being level 0: icestats is 1, source 2 and user_agent
    // 3.
    EXPECT_EQ(flux->EnfantNomme(QStringLiteral("user_agent"))->Niveau, 3);
    // The first source's title is empty.
    const TXMLTag *secours = d.TrouverBalise(QStringLiteral("source"), stats, false);
    EXPECT_EQ(secours->EnfantNomme(QStringLiteral("title"))->Texte, QString());
    EXPECT_EQ(secours->NombreEnfants(), 9);
}

TEST(XMLAnalyse, StatutShoutcastAvecDoctype)
{
    TXMLParser p;
    ASSERT_TRUE(p.Analyser(lireFixture("shoutcast_viewxml.xml")));
    const TXMLDocument &d = *p.Document();
    EXPECT_EQ(attribut(d.Racine(), QStringLiteral("standalone")), QStringLiteral("yes"));
    // The DOCTYPE's declarations open elements of their own; the server's
    // element sits below them and is found by a recursive search.
    EXPECT_NE(d.Racine()->EnfantNomme(QStringLiteral("!DOCTYPE")), nullptr);
    // A plain search looks only at the direct children of the starting element, so it would miss
    // this one beneath the declarations.
    const TXMLTag *serveur = d.TrouverBalise(QStringLiteral("SHOUTCASTSERVER"), d.Racine(), true);
    ASSERT_NE(serveur, nullptr);
    EXPECT_EQ(serveur->Parent()->Nom(), QStringLiteral("!ELEMENT"));
    EXPECT_EQ(serveur->EnfantNomme(QStringLiteral("SONGTITLE"))->Texte, QStringLiteral("Artist - Title &amp; Co"));
    EXPECT_EQ(serveur->EnfantNomme(QStringLiteral("CURRENTLISTENERS"))->Texte, QStringLiteral("3"));
    EXPECT_EQ(serveur->EnfantNomme(QStringLiteral("WEBDATA"))->Texte, QString());
    const TXMLTag *historique = serveur->EnfantNomme(QStringLiteral("SONGHISTORY"));
    ASSERT_NE(historique, nullptr);
    // Starting from SONGHISTORY keeps the rank among its own SONG children, so SONG(2) is the
    // second entry of the history.
    const TXMLTag *avant = d.TrouverBalise(QStringLiteral("SONG(2)"), historique, false);
    ASSERT_NE(avant, nullptr);
    EXPECT_EQ(avant->EnfantNomme(QStringLiteral("TITLE"))->Texte, QStringLiteral("Before"));
}

TEST(XMLAnalyse, PageHTMLDeServeur)
{
    const QString page = QStringLiteral(
        "<html><head><title>Stream Status</title></head>\r\n"
        "<body bgcolor=#000000 text=#FFFFFF link=\"#00FF00\">\r\n"
        "<table cellpadding=2 width=100%><tr><td><font class=default>Current Song: </font></td>"
        "<td><font class=default><b>Artist - Title</b></td></tr></table>\r\n"
        "<p>Listeners: 3 < 10<br>\r\n"
        "</body></html>\r\n");
    TXMLParser p;
    ASSERT_TRUE(p.Analyser(page));
    const TXMLDocument &d = *p.Document();
    EXPECT_EQ(d.Racine()->Nom(), QStringLiteral("html"));
    EXPECT_EQ(d.TrouverBalise(QStringLiteral("title"), d.Racine(), true)->Texte, QStringLiteral("Stream Status"));
    const TXMLTag *gras = d.TrouverBalise(QStringLiteral("b"), d.Racine(), true);
    ASSERT_NE(gras, nullptr);
    EXPECT_EQ(gras->Texte, QStringLiteral("Artist - Title"));
    const TXMLTag *corps = d.TrouverBalise(QStringLiteral("body"), d.Racine(), false);
    ASSERT_NE(corps, nullptr);
    // The colours of bgcolor and text are unquoted, so the only quoted string in the tag, written
    // for link, goes to the first equals sign. bgcolor reads as #00FF00 and link is left with an
    // empty value.
    EXPECT_EQ(attribut(corps, QStringLiteral("bgcolor")), QStringLiteral("#00FF00"));
    EXPECT_EQ(attribut(corps, QStringLiteral("link")), QString());
}

TEST(XMLAnalyse, OctetsUTF8OuWindows1252)
{
    TXMLParser p;
    // With raw bytes the parser also picks the encoding: the byte order mark is dropped and C3 A9
    // decodes as one accented letter in UTF-8.
    ASSERT_TRUE(p.Analyser(QByteArray("\xEF\xBB\xBF<t>\xC3\xA9t\xC3\xA9</t>")));
    EXPECT_EQ(p.Document()->Racine()->Texte, QStringLiteral("été"));
    // A lone E9 before a t is not valid UTF-8, so the bytes are read as Windows-1252. The 80 byte
    // tells it from Latin-1, where that value is a control character and not the euro sign.
    ASSERT_TRUE(p.Analyser(QByteArray("<t>\xE9t\xE9 \x80</t>")));
    EXPECT_EQ(p.Document()->Racine()->Texte, QStringLiteral("été €"));
}

// Every prefix of a real page parses without harm, and always to the same root.
TEST(XMLAnalyseHostile, PageTronqueeAChaqueOctet)
{
    const QByteArray page = lireFixture("icecast_admin_stats.xml");
    TXMLParser p;
    for (qsizetype n = 0; n <= page.size(); ++n) {
        // One parser serves all prefixes, so a root left from a shorter one would be noticed.
        // Failure is accepted only below 21 bytes, while no complete tag has been read yet; from
        // there on every prefix must give a root.
        if (p.Analyser(page.left(n)))
            EXPECT_EQ(p.Document()->Racine()->Nom(), QStringLiteral("?xml")) << n;
        else
            EXPECT_LT(n, 21) << n;
    }
}

TEST(XMLAnalyseHostile, EntreesExtremes)
{
    constexpr int n = 200000;
    const auto repeter = [](const char *motif, int fois) { return QString::fromLatin1(motif).repeated(fois); };
    struct Cas
    {
        const char *nom;
        QString texte;
        bool racine;
    };
    QByteArray binaire(1 << 20, '\0');
    // The fixed seed produces the same megabyte of bytes on each run, so a failure can be
    // reproduced and the expected root for this row stays valid.
    QRandomGenerator graine(20260701);
    for (char &c : binaire)
        c = char(graine.bounded(256));
    const Cas cas[] = {
        {"1 Mio de <", QString(1 << 20, u'<'), false},
        {"1 Mio de >", QString(1 << 20, u'>'), false},
        {"<> en rafale", repeter("<>", n), true},
        {"imbrication ouverte", repeter("<a>", n), true},
        {"imbrication fermee", repeter("<a>", n) + repeter("</a>", n), true},
        {"commentaire sans fin", QStringLiteral("<r><!--") + QString(1 << 20, u'x'), true},
        {"commentaires en rafale", QStringLiteral("<r>") + repeter("<!---->", n), true},
        {"debuts de commentaire", QStringLiteral("<r>") + repeter("<!--", n), true},
        {"balise de =", QStringLiteral("<a ") + QString(n, u'=') + u'>', true},
        {"balise de guillemets", QStringLiteral("<a ") + repeter("x=\"", n) + u'>', true},
        {"fermetures orphelines", QStringLiteral("<r>") + repeter("</x>", n), true},
        {"binaire", DecoderTexteFichier(binaire), true},
    };
    for (const Cas &c : cas) {
        TXMLParser p;
        EXPECT_EQ(p.Analyser(c.texte), c.racine) << c.nom;
        // The name matches nothing, so the search has to cross the entire tree, including the one
        // nested 200000 deep. Where parsing failed the root is null and the search must return
        // null as well.
        EXPECT_EQ(p.Document()->TrouverBalise(QStringLiteral("absent"), p.Document()->Racine(), true), nullptr)
            << c.nom;
    }

    TXMLParser p;
    ASSERT_TRUE(p.Analyser(repeter("<a>", n)));
    const TXMLTag *e = p.Document()->Racine();
    int profondeur = 1;
    // Walking down in a loop keeps the test itself from needing a stack frame per level.
    while (e->NombreEnfants() > 0) {
        e = e->Enfant(0);
        ++profondeur;
    }
    EXPECT_EQ(profondeur, n);
    EXPECT_EQ(e->Niveau, n - 1);

    // The same count is now spread in width: 200000 siblings under one parent. Indexes start at 0
    // and ranks at 1, so the last child has index n - 1 and rank n.
    ASSERT_TRUE(p.Analyser(QStringLiteral("<r>") + repeter("<b/>", n)));
    const TXMLTag *r = p.Document()->Racine();
    EXPECT_EQ(r->CompterEnfantsNommes(QStringLiteral("b")), n);
    EXPECT_EQ(r->Enfant(n - 1)->Rang(), n);
    EXPECT_EQ(p.Document()->TrouverBalise(QStringLiteral("b(%1)").arg(n), r, false), r->Enfant(n - 1));
}

// Past kNoeudsAnalyseMax elements, attributes and comments together, the
// page is refused whole, whatever kind of node fills it; up to it, it reads.
TEST(XMLAnalyseHostile, PlafondDesNoeuds)
{
    constexpr int max = int(kNoeudsAnalyseMax);
    const auto repeter = [](const char *motif, int fois) { return QString::fromLatin1(motif).repeated(fois); };
    struct Cas
    {
        const char *nom;
        QString texte; // n nodes, root included
    };
    const auto cas = [&](int n) {
        // Each text holds exactly n nodes; closing tags do not count. In the mixed row a pair
        // costs two nodes, the element and its attribute, and the remainder adds a single element
        // when n - 1 is odd. For n = 10 that is 1 + 4 * 2 + 1 = 10.
        return std::vector<Cas>{
            {"elements vides", QStringLiteral("<r>") + repeter("<a/>", n - 1)},
            {"elements imbriques", repeter("<a>", n)},
            {"attributs", QStringLiteral("<r ") + repeter("x=\"1\" ", n - 1) + u'>'},
            {"attributs sans valeur", QStringLiteral("<r ") + QString(n - 1, u'=') + u'>'},
            {"commentaires", QStringLiteral("<r>") + repeter("<!---->", n - 1) + QStringLiteral("</r>")},
            {"elements et attributs",
             QStringLiteral("<r>") + repeter("<a b=\"1\"/>", (n - 1) / 2) + repeter("<c/>", (n - 1) % 2)},
        };
    };
    TXMLParser p;
    for (const Cas &c : cas(max)) {
        EXPECT_TRUE(p.Analyser(c.texte)) << c.nom;
        EXPECT_NE(p.Document()->Racine(), nullptr) << c.nom;
    }
    // One node more must fail for each kind, and the tree and comments gathered before the limit
    // was reached must be gone, not left half built.
    for (const Cas &c : cas(max + 1)) {
        EXPECT_FALSE(p.Analyser(c.texte)) << c.nom;
        EXPECT_EQ(p.Document()->Racine(), nullptr) << c.nom;
        EXPECT_EQ(p.Document()->NombreCommentaires(), 0) << c.nom;
    }
    // A refused page leaves nothing behind for the next one.
    ASSERT_TRUE(p.Analyser(QStringLiteral("<r><a>1</a></r>")));
    EXPECT_EQ(p.Document()->Racine()->NombreEnfants(), 1);
}

// --- Text search routines ---------------------------------------------------------

TEST(TexteRecherche, PositionsEtExtraits)
{
    const QString t = QStringLiteral("<a>1</a><a>22</a><b>3</b>");
    // The last argument is the highest index the match may occupy, not the highest start. The
    // second opening a fills indexes 8 to 10, so a limit of 10 finds it and 9 falls back to the
    // one at 0. With a limit of 1 even that one does not fit. A limit beyond the end acts as the
    // end; an empty pattern or negative limit gives -1.
    EXPECT_EQ(PositionPrecedente(QStringLiteral("<a>"), t, 12), 8);
    EXPECT_EQ(PositionPrecedente(QStringLiteral("<a>"), t, 10), 8);
    EXPECT_EQ(PositionPrecedente(QStringLiteral("<a>"), t, 9), 0);
    EXPECT_EQ(PositionPrecedente(QStringLiteral("<a>"), t, 1), -1);
    EXPECT_EQ(PositionPrecedente(QStringLiteral("<b>"), t, 1000), 17);
    EXPECT_EQ(PositionPrecedente(QString(), t, 5), -1);
    EXPECT_EQ(PositionPrecedente(QStringLiteral("x"), t, -3), -1);

    EXPECT_EQ(CompterOccurrences(t, QStringLiteral("<a>")), 2);
    // Matches do not overlap: after one, the search resumes behind it, so four letters hold two
    // pairs and three letters hold one.
    EXPECT_EQ(CompterOccurrences(QStringLiteral("aaaa"), QStringLiteral("aa")), 2);
    EXPECT_EQ(CompterOccurrences(QStringLiteral("aaa"), QStringLiteral("aa")), 1);
    EXPECT_EQ(CompterOccurrences(t, QString()), 0);

    struct Cas
    {
        const char *debut;
        const char *fin;
        int n;
        const char *texte;
        // Index of the nth opening marker itself, not of the extracted text, or -1 when that
        // marker is not found.
        qsizetype position;
    };
    // The occurrence n counts opening markers from 1. When the opening marker is found but the
    // closing one is missing or empty, the text is empty yet the position is still given, as with
    // 17 and 21. This lets a caller tell an incomplete match from none.
    const Cas cas[] = {
        {"<a>", "</a>", 1, "1", 0}, {"<a>", "</a>", 2, "22", 8}, {"<a>", "</a>", 3, "", -1}, {"<a>", "</a>", 0, "", -1},
        {"<b>", "</x>", 1, "", 17}, {"", "</a>", 1, "", -1},     {"<b>", "", 1, "", 17},     {"</b>", "<", 1, "", 21},
    };
    for (const Cas &c : cas) {
        // The preset 99 matches no expected position, so the check also proves that the function
        // sets it when nothing is found.
        qsizetype position = 99;
        EXPECT_EQ(ExtraireEntrePosition(t, QLatin1String(c.debut), QLatin1String(c.fin), c.n, position),
                  QLatin1String(c.texte))
            << c.debut << c.n;
        EXPECT_EQ(position, c.position) << c.debut << c.n;
        EXPECT_EQ(ExtraireEntre(t, QLatin1String(c.debut), QLatin1String(c.fin), c.n), QLatin1String(c.texte));
    }
}

TEST(TexteRecherche, CopieBornee)
{
    // The buffer starts without a terminator, so a copy that forgot to write one would be exposed
    // by the string comparisons.
    char tampon[5] = {'x', 'x', 'x', 'x', 'x'};
    // The result is the number of characters copied without the terminator, at most the size minus
    // one: eight letters into five bytes gives 4.
    EXPECT_EQ(CopierPChar(tampon, sizeof tampon, "abcdefgh"), 4u);
    EXPECT_STREQ(tampon, "abcd");
    EXPECT_EQ(CopierPChar(tampon, sizeof tampon, "ab"), 2u);
    EXPECT_STREQ(tampon, "ab");
    EXPECT_EQ(CopierPChar(tampon, sizeof tampon, nullptr), 0u);
    EXPECT_STREQ(tampon, "");
    // With size 0 there is no room even for a terminator, so nothing may be written and the z must
    // survive. With size 1 only the terminator fits, which replaces it.
    tampon[0] = 'z';
    EXPECT_EQ(CopierPChar(tampon, 0, "abc"), 0u);
    EXPECT_EQ(tampon[0], 'z');
    EXPECT_EQ(CopierPChar(tampon, 1, "abc"), 0u);
    EXPECT_EQ(tampon[0], '\0');
}
