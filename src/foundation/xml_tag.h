// Elements of the program's own XML tree. Texts are held as they will be
// written; escaping happens only when an element is turned into text.
#pragma once

#include <QMap>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

namespace ondi {

class TXMLTag;

// Fired with the element an attribute or a child was just added to.
using TOnChangeEvent = std::function<void(TXMLTag *)>;

struct TAttribut
{
    QString Nom;
    QString Valeur;
};

class TXMLTag
{
    Q_DISABLE_COPY_MOVE(TXMLTag)

public:
    explicit TXMLTag(const QString &nom = {}, const QString &texte = {});
    // Frees the whole subtree without recursing, so that a tree as deep as a
    // hostile page can make it does not exhaust the stack.
    virtual ~TXMLTag();

    const QString &Nom() const { return nom_; }
    // The element this one was added to; none for a root.
    TXMLTag *Parent() const { return parent_; }
    // Position among the parent's children of the same name, from 1 (0 for a root).
    int Rang() const { return rang_; }

    QString Texte;
    // Indentation depth when written (two blanks per unit).
    int Niveau = 0;
    // The closing tag goes on a line of its own.
    bool FermetureSeparee = false;
    TOnChangeEvent OnChange;

    void AjouterAttribut(const QString &nom, const QString &valeur);
    // The new child keeps Niveau 0 and FermetureSeparee false until a writer
    // sets them.
    TXMLTag *AjouterEnfant(const QString &nom, const QString &texte = {});

    // None when i is out of range.
    const TAttribut *Attribut(int i) const;
    TXMLTag *Enfant(int i) const;
    int NombreAttributs() const { return int(attributs_.size()); }
    int NombreEnfants() const { return int(enfants_.size()); }
    int CompterEnfantsNommes(const QString &nom) const;
    // The first child of exactly that name (case counts), none when absent.
    TXMLTag *EnfantNomme(const QString &nom) const;

    // "<name a="v" ...>" followed by the element's text. With echapper, text
    // and values go through EchapperXML and a double quote inside a value
    // becomes "&#34;": a value from an imported file must not be able to end
    // the attribute early.
    QString TexteOuverture(bool echapper) const;

private:
    QString nom_;
    TXMLTag *parent_ = nullptr;
    int rang_ = 0;
    std::vector<TAttribut> attributs_;
    std::vector<std::unique_ptr<TXMLTag>> enfants_;
    // Children per name, so that Rang stays cheap on pages with many
    // elements of one name. A map rather than a hash: a hash's first entry
    // reserves room for dozens, close to 2 KB on every element that has a
    // child, which made a parsed page weigh hundreds of times its size.
    QMap<QString, int> nombreParNom_;
};

// A comment of a document: named "Comment0", "Comment1"... after its number.
class TComment final : public TXMLTag
{
public:
    TComment(int numero, const QString &texte);

    int Numero() const { return numero_; }
    // For a parsed comment, the position of its "<!--" and the position just
    // past its "-->" in the parsed text; -1 for a comment added by hand.
    qsizetype Debut = -1;
    qsizetype Fin = -1;

private:
    int numero_;
};

// With echapper: "&" to "&#38;", then ">" to "&#62;", then "<" to "&#60;";
// quotes are left alone. Without: the text unchanged.
QString EchapperXML(const QString &texte, bool echapper);

} // namespace ondi
