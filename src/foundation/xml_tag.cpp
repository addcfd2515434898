/*
 * Implements the elements of the tree: each one owns its children, keeps them and its attributes
 * in the order they were added, and reports additions through OnChange. A count per name, updated
 * with each new child, gives the child its rank and answers lookups by name. TexteOuverture writes
 * the opening tag and the text; the closing tag is left to the document's writer.
 */
#include "foundation/xml_tag.h"

namespace ondi {
namespace {

// One pass, so that an "&" produced by an escape is never escaped again.
QString echapper(const QString &texte, bool guillemets)
{
    QString resultat;
    resultat.reserve(texte.size());
    for (const QChar c : texte) {
        switch (c.unicode()) {
        case u'&':
            resultat += u"&#38;";
            break;
        case u'>':
            resultat += u"&#62;";
            break;
        case u'<':
            resultat += u"&#60;";
            break;
        case u'"':
            // A double quote would end an attribute value, so it is escaped there; in element text
            // it can stand as it is.
            if (guillemets) {
                resultat += u"&#34;";
                break;
            }
            resultat += c;
            break;
        default:
            resultat += c;
        }
    }
    return resultat;
}

} // namespace

QString EchapperXML(const QString &texte, bool echapperTexte)
{
    return echapperTexte ? echapper(texte, false) : texte;
}

TXMLTag::TXMLTag(const QString &nom, const QString &texte)
    : Texte(texte)
    , nom_(nom)
{
}

TXMLTag::~TXMLTag()
{
    // Frees the subtree in a loop, since nested destructor calls on a very deep tree could
    // overflow the call stack.
    std::vector<std::unique_ptr<TXMLTag>> aLiberer = std::move(enfants_);
    while (!aLiberer.empty()) {
        std::unique_ptr<TXMLTag> element = std::move(aLiberer.back());
        aLiberer.pop_back();
        for (auto &enfant : element->enfants_)
            aLiberer.push_back(std::move(enfant));
        // Drops the null pointers left by the moves; otherwise the element's own destructor would
        // collect them and dereference one.
        element->enfants_.clear();
    }
}

void TXMLTag::AjouterAttribut(const QString &nom, const QString &valeur)
{
    // Names are not checked for duplicates: adding the same one twice writes it twice.
    attributs_.push_back({nom, valeur});
    if (OnChange)
        OnChange(this);
}

TXMLTag *TXMLTag::AjouterEnfant(const QString &nom, const QString &texte)
{
    auto enfant = std::make_unique<TXMLTag>(nom, texte);
    enfant->parent_ = this;
    // The rank counts from 1 among siblings of the same name: children a, b, a get 1, 1, 2.
    enfant->rang_ = ++nombreParNom_[nom];
    TXMLTag *resultat = enfant.get();
    enfants_.push_back(std::move(enfant));
    if (OnChange)
        OnChange(this);
    return resultat;
}

const TAttribut *TXMLTag::Attribut(int i) const
{
    return i >= 0 && std::size_t(i) < attributs_.size() ? &attributs_[std::size_t(i)] : nullptr;
}

TXMLTag *TXMLTag::Enfant(int i) const
{
    return i >= 0 && std::size_t(i) < enfants_.size() ? enfants_[std::size_t(i)].get() : nullptr;
}

int TXMLTag::CompterEnfantsNommes(const QString &nom) const
{
    return nombreParNom_.value(nom, 0);
}

TXMLTag *TXMLTag::EnfantNomme(const QString &nom) const
{
    // The count answers for an absent name without a scan of the children.
    if (!nombreParNom_.contains(nom))
        return nullptr;
    for (const auto &enfant : enfants_)
        if (enfant->nom_ == nom)
            return enfant.get();
    return nullptr;
}

QString TXMLTag::TexteOuverture(bool echapperTexte) const
{
    QString resultat = u'<' + nom_;
    for (const TAttribut &a : attributs_) {
        resultat += u' ';
        resultat += a.Nom;
        resultat += u"=\"";
        resultat += echapperTexte ? echapper(a.Valeur, true) : a.Valeur;
        resultat += u'"';
    }
    resultat += u'>';
    resultat += EchapperXML(Texte, echapperTexte);
    return resultat;
}

TComment::TComment(int numero, const QString &texte)
    : TXMLTag(QStringLiteral("Comment") + QString::number(numero), texte)
    , numero_(numero)
{
}

} // namespace ondi
