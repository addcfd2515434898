#include "foundation/xml_parser.h"

#include <limits>

#include "foundation/encodings.h"

namespace ondi {
namespace {

// A tag's text split at its first blank: the name before, the attributes after.
void nomEtAttributs(QStringView balise, QString &nom, QString &attributs)
{
    const qsizetype blanc = balise.indexOf(u' ');
    if (blanc < 0) {
        nom = balise.toString();
        attributs.clear();
    } else {
        nom = balise.left(blanc).toString();
        attributs = balise.mid(blanc + 1).toString();
    }
}

// AnalyserAttributs adding at most place attributes: false when the text
// holds more.
bool lireAttributs(TXMLTag *element, const QString &texte, qsizetype place)
{
    if (!element)
        return true;
    QString t = texte;
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));

    // The quotes are found as the "=" need them, rather than listed first:
    // a tag of nothing but quotes would otherwise list millions.
    qsizetype guillemet = -1;
    const auto guillemetSuivant = [&] {
        if (guillemet < t.size())
            guillemet = t.indexOf(u'"', guillemet + 1);
        if (guillemet < 0)
            guillemet = t.size();
        return guillemet;
    };

    // A name also stops at the previous "=": without that, a tag of n "="
    // and no blank would hold names of 1, 2 ... n characters, a quadratic
    // amount of text from a linear page. Names of well-formed attributes
    // never hold an "=", so they are unaffected.
    qsizetype debutNom = 0;
    qsizetype ajoutes = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u' ') {
            debutNom = i + 1;
        } else if (c == u'=') {
            if (ajoutes == place)
                return false;
            const QString nom = t.mid(debutNom, i - debutNom);
            debutNom = i + 1;
            // The i-th "=" takes the (2i+1)-th and (2i+2)-th quotes.
            QString valeur;
            const qsizetype ouvrant = guillemetSuivant();
            const qsizetype fermant = guillemetSuivant();
            if (fermant < t.size())
                valeur = t.mid(ouvrant + 1, fermant - ouvrant - 1);
            element->AjouterAttribut(nom, valeur);
            ++ajoutes;
        }
    }
    return true;
}

} // namespace

TXMLParser::TXMLParser()
    : document_(std::make_unique<TXMLDocument>())
{
}

TXMLParser::~TXMLParser() = default;

void TXMLParser::AnalyserAttributs(TXMLTag *element, const QString &texte)
{
    lireAttributs(element, texte, std::numeric_limits<qsizetype>::max());
}

bool TXMLParser::Analyser(const QByteArray &octets)
{
    return Analyser(DecoderTexteFichier(octets));
}

bool TXMLParser::Analyser(const QString &texte)
{
    TXMLDocument &document = *document_;
    document.Vider();

    const qsizetype debutRacine = texte.indexOf(u'<');
    if (debutRacine < 0)
        return false;
    const qsizetype finRacine = texte.indexOf(u'>', debutRacine + 1);
    if (finRacine < 0)
        return false;

    QString nom;
    QString attributs;
    const QStringView baliseRacine = QStringView(texte).mid(debutRacine + 1, finRacine - debutRacine - 1);
    nomEtAttributs(baliseRacine, nom, attributs);
    // Every element, attribute and comment of the page, against
    // kNoeudsAnalyseMax; past it the whole page is refused.
    qsizetype noeuds = 0;
    const auto ajouterElement = [&](TXMLTag *parent, const QString &nomElement,
                                    const QString &attributsElement) -> TXMLTag * {
        if (noeuds >= kNoeudsAnalyseMax)
            return nullptr;
        ++noeuds;
        TXMLTag *element = document.AjouterBalise(parent, nomElement);
        if (!element || !lireAttributs(element, attributsElement, kNoeudsAnalyseMax - noeuds))
            return nullptr;
        noeuds += element->NombreAttributs();
        return element;
    };
    const auto refuser = [&document] {
        document.Vider();
        return false;
    };

    TXMLTag *racine = ajouterElement(nullptr, nom, attributs);
    if (!racine)
        return refuser();

    // The text after the root tag, comments cut out. Positions of tags
    // below are in this text; the comments keep theirs in the original.
    QString travail;
    travail.reserve(texte.size());
    travail += QStringView(texte).left(finRacine + 1);
    qsizetype position = finRacine + 1;
    while (true) {
        const qsizetype debut = texte.indexOf(u"<!--", position);
        if (debut < 0) {
            travail += QStringView(texte).mid(position);
            break;
        }
        travail += QStringView(texte).mid(position, debut - position);
        const qsizetype fin = texte.indexOf(u"-->", debut + 4);
        if (++noeuds > kNoeudsAnalyseMax)
            return refuser();
        TComment *commentaire = document.AjouterCommentaire(fin < 0 ? texte.mid(debut + 4)
                                                                    : texte.mid(debut + 4, fin - debut - 4));
        commentaire->Debut = debut;
        // An unterminated comment runs to the end, as an XML reader takes it.
        commentaire->Fin = fin < 0 ? texte.size() : fin + 3;
        if (fin < 0)
            break;
        position = fin + 3;
    }

    // The open elements, innermost last, with where each one's text begins.
    struct TOuvert
    {
        TXMLTag *element;
        qsizetype debutTexte;
    };
    std::vector<TOuvert> ouverts{{racine, finRacine + 1}};

    const qsizetype longueur = travail.size();
    qsizetype derniereBalise = debutRacine;
    qsizetype longueurDerniere = baliseRacine.size();
    position = finRacine + 1;
    // Stops once less than a closing tag's room is left after the last tag read.
    while (derniereBalise + longueurDerniere + 3 < longueur) {
        const qsizetype ouvrante = travail.indexOf(u'<', position);
        if (ouvrante < 0)
            break;
        const qsizetype fermante = travail.indexOf(u'>', ouvrante + 1);
        if (fermante < 0)
            break;
        if (ouverts.empty())
            break;
        const QStringView balise = QStringView(travail).mid(ouvrante + 1, fermante - ouvrante - 1);
        TOuvert &courant = ouverts.back();
        const int niveau = int(ouverts.size());

        if (balise.endsWith(u'/')) {
            nomEtAttributs(balise.chopped(1), nom, attributs);
            TXMLTag *vide = ajouterElement(courant.element, nom, attributs);
            if (!vide)
                return refuser();
            vide->Niveau = niveau;
            vide->FermetureSeparee = false;
        } else if (balise.startsWith(u'/')) {
            TXMLTag *element = courant.element;
            if (element->NombreEnfants() == 0) {
                element->Texte = travail.mid(courant.debutTexte, ouvrante - courant.debutTexte);
                element->FermetureSeparee = false;
            } else {
                element->Texte.clear();
                element->FermetureSeparee = true;
            }
            ouverts.pop_back();
        } else {
            nomEtAttributs(balise, nom, attributs);
            TXMLTag *enfant = ajouterElement(courant.element, nom, attributs);
            if (!enfant)
                return refuser();
            enfant->Niveau = niveau;
            ouverts.push_back({enfant, fermante + 1});
        }
        derniereBalise = ouvrante;
        longueurDerniere = balise.size();
        position = fermante + 1;
    }

    // The tree now says what the page says; only later additions are changes.
    document.Modifie = false;
    return true;
}

} // namespace ondi
