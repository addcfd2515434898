/*
 * Builds an XML tree, finds elements in it by path and writes it out as indented lines.
 * AjouterBalise hooks each element it creates to the document, so that a later attribute or child
 * sets Modifie and reaches the document's OnChange. EnregistrerDansListe uses Niveau and
 * FermetureSeparee as they stand, so a tree built by hand needs MettreEnForme first. The walks
 * through a subtree keep their own stack in a vector, so deep nesting does not use up the call
 * stack.
 */
#include "foundation/xml_document.h"

#include <limits>

namespace ondi {
namespace {

struct TChemin
{
    QString nom;
    qint64 rang = 1;
};

bool queDesChiffres(QStringView texte)
{
    if (texte.isEmpty())
        return false;
    for (const QChar c : texte)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Whatever follows the counted group is dropped: "item(2)x" gives the name "item" and rank 2. An
// empty group or one such as "((2)" is not all digits, since its content runs to the first ")",
// and stays in the name.
TChemin lireChemin(const QString &chemin)
{
    qsizetype depart = 0;
    while (true) {
        const qsizetype ouvrante = chemin.indexOf(u'(', depart);
        if (ouvrante < 0)
            break;
        const qsizetype fermante = chemin.indexOf(u')', ouvrante + 1);
        if (fermante < 0)
            break;
        const QStringView contenu = QStringView(chemin).mid(ouvrante + 1, fermante - ouvrante - 1);
        if (queDesChiffres(contenu)) {
            bool ok = false;
            const qint64 n = contenu.toLongLong(&ok);
            // More digits than fit: no element can have that many siblings.
            return {chemin.left(ouvrante), ok ? n : std::numeric_limits<qint64>::max()};
        }
        depart = fermante + 1;
    }
    return {chemin, 1};
}

// The first element named nom among the descendants of element, depth first
// in child order.
TXMLTag *premierDescendant(const TXMLTag *element, const QString &nom)
{
    // Children are pushed last to first, so the first one is popped first and its subtree is
    // finished before its next sibling is looked at.
    std::vector<TXMLTag *> pile;
    for (int i = element->NombreEnfants() - 1; i >= 0; --i)
        pile.push_back(element->Enfant(i));
    while (!pile.empty()) {
        TXMLTag *courant = pile.back();
        pile.pop_back();
        if (courant->Nom() == nom)
            return courant;
        for (int i = courant->NombreEnfants() - 1; i >= 0; --i)
            pile.push_back(courant->Enfant(i));
    }
    return nullptr;
}

QString indentation(int niveau)
{
    return QString(qsizetype(qMax(niveau, 0)) * 2, u' ');
}

} // namespace

TXMLDocument::TXMLDocument() = default;
TXMLDocument::~TXMLDocument() = default;

void TXMLDocument::accrocher(TXMLTag *element)
{
    element->OnChange = [this](TXMLTag *change) {
        Modifie = true;
        if (OnChange)
            OnChange(change);
    };
}

TXMLTag *TXMLDocument::AjouterBalise(TXMLTag *parent, const QString &nom, const QString &texte)
{
    TXMLTag *element = nullptr;
    if (parent) {
        element = parent->AjouterEnfant(nom, texte);
    } else {
        if (racine_)
            return nullptr;
        racine_ = std::make_unique<TXMLTag>(nom, texte);
        element = racine_.get();
    }
    // Hooked after creation: making the root leaves Modifie as it was, while a child has already
    // been reported by its parent's own handler, if that parent is hooked.
    accrocher(element);
    return element;
}

TComment *TXMLDocument::AjouterCommentaire(const QString &texte)
{
    // The number is the count before the insertion, so comments are numbered from 0.
    commentaires_.push_back(std::make_unique<TComment>(NombreCommentaires(), texte));
    return commentaires_.back().get();
}

TComment *TXMLDocument::Commentaire(int i) const
{
    return i >= 0 && std::size_t(i) < commentaires_.size() ? commentaires_[std::size_t(i)].get() : nullptr;
}

void TXMLDocument::Vider()
{
    // Pointers handed out earlier to elements or comments dangle after this; Modifie and OnChange
    // keep their values.
    racine_.reset();
    commentaires_.clear();
}

TXMLTag *TXMLDocument::TrouverBalise(const QString &chemin, const TXMLTag *element, bool recursif) const
{
    if (!element)
        return nullptr;
    const TChemin c = lireChemin(chemin);
    qint64 compte = 0;
    for (int i = 0; i < element->NombreEnfants(); ++i) {
        TXMLTag *enfant = element->Enfant(i);
        if (enfant->Nom() == c.nom) {
            // For "b(2)" among children b, a, b, compte reaches 1 and then 2 on the third child. A
            // rank of 0 matches no direct child, because compte is raised before the comparison.
            if (++compte == c.rang)
                return enfant;
        } else if (recursif) {
            if (TXMLTag *trouve = premierDescendant(enfant, c.nom))
                return trouve;
        }
    }
    return nullptr;
}

void TXMLDocument::EnregistrerDansListe(QStringList &lignes, const TXMLTag *element) const
{
    if (!element)
        return;
    struct TCadre
    {
        const TXMLTag *element;
        int suivant;
        qsizetype ligne;
    };
    std::vector<TCadre> pile;
    const auto ouvrir = [&](const TXMLTag *e) {
        lignes.append(indentation(e->Niveau) + e->TexteOuverture(true));
        // The line is kept as an index, since lignes grows while the children are written and the
        // closing tag may still have to be added to it.
        pile.push_back({e, 0, lignes.size() - 1});
    };
    ouvrir(element);
    while (!pile.empty()) {
        TCadre &cadre = pile.back();
        if (cadre.suivant < cadre.element->NombreEnfants()) {
            // ouvrir may reallocate pile and leave cadre dangling. The increment is done before
            // that push, and cadre is not used again before the next turn fetches it anew.
            ouvrir(cadre.element->Enfant(cadre.suivant++));
            continue;
        }
        const TXMLTag *e = cadre.element;
        const QString fermeture = QStringLiteral("</") + e->Nom() + u'>';
        if (e->FermetureSeparee || e->NombreEnfants() > 0)
            lignes.append(indentation(e->Niveau) + fermeture);
        else
            lignes[cadre.ligne] += fermeture;
        pile.pop_back();
    }
}

void MettreEnForme(TXMLTag *element)
{
    if (!element)
        return;
    std::vector<TXMLTag *> pile{element};
    while (!pile.empty()) {
        TXMLTag *courant = pile.back();
        pile.pop_back();
        courant->FermetureSeparee = courant->NombreEnfants() > 0;
        for (int i = 0; i < courant->NombreEnfants(); ++i) {
            TXMLTag *enfant = courant->Enfant(i);
            // The parent's Niveau is final before its children are pushed, so the order of the
            // walk does not matter: from an element at 2, a grandchild gets 4.
            enfant->Niveau = courant->Niveau + 1;
            pile.push_back(enfant);
        }
    }
}

} // namespace ondi
