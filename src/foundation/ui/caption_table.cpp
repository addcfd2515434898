/*
 * Records which text number belongs to which control or action, then writes the texts into them in
 * one pass. The binding methods only append links; nothing changes on screen until Appliquer walks
 * the list. Inscrire hands that pass to the translation registry, which runs it at once and again
 * on each refresh, so links are best added before it is called. Links hold guarded pointers, so a
 * control destroyed in the meantime is skipped.
 */
#include "foundation/ui/caption_table.h"

#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "foundation/ui/page_widgets.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QObject>

namespace ondi {

QString TexteLegende(int numero)
{
    return TexteEnLignes(Texte(numero));
}

QLabel *TLegendes::Etiquette(int numero, QWidget *buddy)
{
    // The qualified name reaches the free function, which this member would otherwise hide.
    return Legende(ondi::Etiquette(TexteLegende(numero), buddy), numero);
}

QAction *TLegendes::Legende(QAction *action, int numero, const QString &suffixe)
{
    m_liens.append({action, Cible::Legende, numero, 0, suffixe});
    return action;
}

void TLegendes::Nom(QWidget *controle, int numero, int prefixe)
{
    m_liens.append({controle, Cible::Nom, numero, prefixe, {}});
}

void TLegendes::Bulle(QWidget *controle, int numero)
{
    m_liens.append({controle, Cible::Bulle, numero, 0, {}});
}

void TLegendes::Bulle(QAction *action, int numero)
{
    m_liens.append({action, Cible::Bulle, numero, 0, {}});
}

void TLegendes::Element(QComboBox *liste, int index, int numero)
{
    m_liens.append({liste, Cible::Element, numero, index, {}});
}

void TLegendes::Appliquer() const
{
    for (const Lien &lien : m_liens) {
        // A destroyed target gives null here and again in the widget cast below, which skips it.
        if (auto *action = qobject_cast<QAction *>(lien.Controle.data())) {
            // A menu item is one line; a translator's padding has no place
            // in it.
            const QString texte = Texte(lien.Numero).trimmed() + lien.Suffixe;
            if (lien.Quoi == Cible::Legende)
                action->setText(texte);
            else if (lien.Quoi == Cible::Bulle)
                action->setToolTip(texte);
            continue;
        }
        auto *controle = qobject_cast<QWidget *>(lien.Controle.data());
        if (!controle)
            continue;
        const QString texte = TexteLegende(lien.Numero) + lien.Suffixe;
        switch (lien.Quoi) {
        case Cible::Legende:
            Legender(controle, texte);
            break;
        case Cible::Nom:
            // Parametre 0 means no prefix. With a prefix text "Server" and a text "&Name", the
            // string passed on is "Server &Name".
            controle->setAccessibleName(
                NomSansRaccourci(lien.Parametre > 0 ? TexteLegende(lien.Parametre) + u' ' + texte : texte));
            break;
        case Cible::Bulle:
            controle->setToolTip(texte);
            controle->setAccessibleDescription(texte);
            break;
        case Cible::Element:
            // The item's text as the language has it, line breaks and all.
            if (auto *liste = qobject_cast<QComboBox *>(controle); liste && lien.Parametre < liste->count())
                liste->setItemText(lien.Parametre, Texte(lien.Numero) + lien.Suffixe);
            break;
        }
    }
}

void TLegendes::Inscrire(QObject *proprietaire, std::function<void()> ensuite)
{
    // The lambda keeps a bare pointer to this table, while the registry checks only that
    // proprietaire is alive. Appliquer runs first, so ensuite can build on captions already in the
    // new language.
    RegistreTraduction().Inscrire(proprietaire, [this, ensuite = std::move(ensuite)] {
        Appliquer();
        if (ensuite)
            ensuite();
    });
}

namespace {

// Holds a page's table as one of its children, so both go together.
class TPorteurLegendes final : public QObject
{
public:
    explicit TPorteurLegendes(QObject *page)
        : QObject(page)
    {
    }
    TLegendes Legendes;
};

} // namespace

// The table is created on the first call for a page, and later calls return the same one. Only
// direct children are searched, so a page nested in this one keeps its own table. The holder
// declares no Q_OBJECT, hence dynamic_cast rather than qobject_cast.
TLegendes &TLegendes::Pour(QWidget *page)
{
    // One table per page, found again by its name.
    auto *porteur = dynamic_cast<TPorteurLegendes *>(
        page->findChild<QObject *>(QStringLiteral("ondi_legendes"), Qt::FindDirectChildrenOnly));
    if (!porteur) {
        porteur = new TPorteurLegendes(page);
        porteur->setObjectName(QStringLiteral("ondi_legendes"));
    }
    return porteur->Legendes;
}

} // namespace ondi
