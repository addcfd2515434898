// An XML document: one root element, the comments met while parsing, and
// the writer that turns an element and its subtree into indented lines.
#pragma once

#include "foundation/xml_tag.h"

#include <QStringList>

namespace ondi {

class TXMLDocument
{
    Q_DISABLE_COPY_MOVE(TXMLDocument)

public:
    TXMLDocument();
    ~TXMLDocument();

    TXMLTag *Racine() const { return racine_.get(); }

    // Set when an element added through AjouterBalise gets an attribute or a child.
    bool Modifie = false;
    // Fired with that element.
    TOnChangeEvent OnChange;

    // AjouterEnfant on parent, the new element's changes reported to the
    // document. With no parent the element becomes the root (Niveau 0);
    // none is returned when a root already exists, which is left as it is.
    TXMLTag *AjouterBalise(TXMLTag *parent, const QString &nom, const QString &texte = {});

    TComment *AjouterCommentaire(const QString &texte);
    TComment *Commentaire(int i) const;
    int NombreCommentaires() const { return int(commentaires_.size()); }

    // Frees the root with its whole tree, and the comments.
    void Vider();

    // chemin is a name, optionally followed by "(n)" for the n-th child of
    // that name (1 without). The first parenthesised group made only of
    // digits counts and cuts the name there; any other group stays in the
    // name ("x(a)(3)": the third "x(a)"). Children of element are examined in
    // order; with recursif, the subtree of each child of another name is
    // searched depth first for the bare name (n = 1) and the first element
    // found there is returned at once. None when nothing matches or element
    // is none.
    TXMLTag *TrouverBalise(const QString &chemin, const TXMLTag *element, bool recursif) const;

    // Appends element and its subtree as lines: 2 blanks per Niveau, then
    // TexteOuverture with escaping, then the children's lines, then
    // "</name>" on a line of its own with the same indentation when
    // FermetureSeparee is set, else at the end of the element's own line.
    // An element that has children always gets its closing line after them:
    // closing it on its own line would put the children outside it.
    void EnregistrerDansListe(QStringList &lignes, const TXMLTag *element) const;

private:
    void accrocher(TXMLTag *element);

    std::unique_ptr<TXMLTag> racine_;
    std::vector<std::unique_ptr<TComment>> commentaires_;
};

// Sets, through element's whole subtree, Niveau to element's Niveau plus the
// depth below it and FermetureSeparee on exactly the elements that have
// children: the layout every document the program writes uses.
void MettreEnForme(TXMLTag *element);

} // namespace ondi
