// The page "Source" of the titling tool: the list of the places the on-air
// title is read from, and the editor of the selected one. The list editor
// keeps the panel's state; this page holds the field rules of each source
// type, the Valider and Supprimer handlers and the Icecast offset test.
#pragma once

#include "titling/titling_lists.h"
#include "foundation/ui/caption_table.h"
#include "foundation/ui/list_editor.h"
#include "titling/ui/sources_adapter.h"
#include "titling/ui/sources_painter.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QUrl;

namespace ondi {

// The Icecast offset test as the page sees it; the titling core runs it.
struct TServiceTestOffset
{
    // A test is under way: the test button waits for its end.
    std::function<bool()> enCours;
    // Starts a test of the typed address; fin gets the tested source's id and
    // the proposed offset, on the main thread. False when it did not start.
    std::function<bool(const QString &lien, const QString &montage, const QString &tag, qint64 idSource,
                       std::function<void(qint64 idSource, const QString &offset)> fin)>
        lancer;
};

class TPageSources final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPageSources)

public:
    // The page edits listes.SourcesTitrage, which must outlive it. The panel
    // starts empty; AfficherPremiereSource shows the first source.
    TPageSources(TListesTitrage &listes, TServiceTestOffset testOffset, QWidget *parent = nullptr);
    ~TPageSources() override;

    // The start-up display: the list filled from memory, the panel cleared,
    // then the first source selected and shown when there is one.
    void AfficherPremiereSource();

    // The handlers.
    void Source_ListeClick();
    void Source_AjouterClick();
    void Source_SupprimerClick();
    // Valider: stores the edited source through the list editor, which
    // then knows the edits are saved. False when refused or not stored.
    bool Source_ValiderClick();
    void Source_TypeSelect(int type);
    void Source_DefautLabelClick();
    void Source_IceCastURLChange();
    void Source_IceCastOffsetChange();
    void Source_IceCastOffsetTestClick();
    void Source_PHPDelai1Change();
    void Source_FichierChoisirClick();
    // A URL test button: opens the address of its edit in the web browser.

    // What Valider does to the edited source (the list editor's save step).
    bool enregistrerSource();

    // Shows the sub-page of a type with every type's fields back at their
    // defaults (kPageSourceVide: the empty one).
    void afficherPageType(int page);

    // The sources' names in list order, as the broadcast editor offers them.
    QStringList nomsSources() const;

    const TChampsSource &champs() const { return m_champs; }
    TEditeurListe &editeur() { return *m_editeur; }

signals:
    // A source was added, renamed or deleted: the names now, in order.
    void sourcesModifiees(const QStringList &noms);

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void construire();
    void signalerNoms();
    void finTestOffset(qint64 idSource, const QString &offset);
    void activerTestOffset();

    TListesTitrage &m_listes;
    TServiceTestOffset m_testOffset;
    TChampsSource m_champs;
    TLegendes m_legendes;
    // The syntax reminders beside the fetched types' addresses.
    std::vector<QLabel *> m_syntaxes;
    std::unique_ptr<TAdaptateurSources> m_adaptateur;
    std::unique_ptr<TEditeurListe> m_editeur;
    bool m_reglesEnCours = false;
    bool m_testEnCours = false;
};

} // namespace ondi
