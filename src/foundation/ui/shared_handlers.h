// The handlers many pages share, wired by control name once the pages are
// built: the URL test buttons, the folder buttons (name + "Test" opens the
// folder of the edit, name + "2" browses for it), the folder menu of six
// folder edits (PopupMenu3), Ctrl+A in the edits, and the centred drawing of
// the small choice lists. A page keeps what is its own (when a button is
// enabled, what a setting holds); what its buttons do is here, once.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStyledItemDelegate>
#include <QUrl>

#include <functional>

class QAction;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPushButton;

namespace ondi {

// The edit a shared button serves, by the button's name: a URL test button
// by its table ("Source_SteamCastURLTest" serves "Source_SteamcastURL"), a
// folder button by its name without "Test" or "2". Empty for any other name.
QString EditionPartenaire(const QString &nomBouton);
// True for the URL test button whose address is a Steamcast status page.
bool EstTestStatutSteamcast(const QString &nomBouton);

// The open button of a folder edit (its name + "Test"): a folder picture,
// "Ouvrir le dossier" for its tip and for screen readers.
QPushButton *BoutonOuvrirDossier(const QString &nomEdition);

// The folder browse dialog from depart (at most 255 characters of it): the
// chosen folder, or depart itself when the dialog is cancelled.
QString ChoisirDossier(QWidget *parent, const QString &depart);

// Every child control takes the container's enabled state; a child holding
// controls of its own passes it on to them.
void PropagerActivation(QWidget *conteneur);
// The width of the vertical scroll bar the control shows, else 0.
int LargeurBarreVerticale(const QWidget *controle);

// The small choice lists: each item on one line, centred, "&" shown as it
// is, the selected ones in the highlight colours
// (PubCampagnesDiffusions_JoursDrawItem).
class TDessinCentre final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class TGestionnairesPartages final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TGestionnairesPartages)

public:
    // Wires the shared controls found under racine (its pages built).
    explicit TGestionnairesPartages(QWidget *racine);

    // The desktop's opener of addresses and folders (tests replace it).
    std::function<void(const QUrl &)> Ouvrir;
    // Whether the download's file can be created in its folder (the
    // downloads' "Initialiser le fichier").
    std::function<bool()> InitialisationTelechargementPossible;
    std::function<void()> InitialiserTelechargement;

    // A URL test button opens the address of its edit.
    void Serveurs_URLEnvoiTestClick(QPushButton *bouton);
    // A folder button opens the folder its edit names, when it exists.
    void PubConfig_LogosTestClick(QPushButton *bouton);
    // A browse button puts the chosen folder into its edit.
    void PubConfig_Decrochages2Click(QPushButton *bouton);

    // PopupMenu3 as it shows over edition: "Ouvrir le dossier" when the
    // edit's folder exists, "Initialiser le fichier" on the download edits.
    QMenu *PopupMenu3() const { return m_menu; }
    void PopupMenu3Popup(QLineEdit *edition);
    void OuvrirRepertoireClick();

    // Ctrl, with any other modifier, + A selects the whole text of an edit.
    static bool Telechargements_SourceKeyDown(QWidget *controle, const QKeyEvent &touche);

signals:
    // A browse button put a folder into edition: the page that owns it
    // follows (the advertising interface moves to a new ad destination, a
    // campaign takes its spots' folder).
    void DossierChoisi(QLineEdit *edition);

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    // The folder the menu's edit stands for (a file path's folder for
    // "Upload_OptionsFichier", the download folder for both download edits).
    QString dossierMenu(const QLineEdit *edition) const;
    QLineEdit *edition(const QString &nom) const;

    QPointer<QWidget> m_racine;
    QMenu *m_menu = nullptr;
    QAction *m_ouvrir = nullptr;
    QAction *m_initialiser = nullptr;
    QPointer<QLineEdit> m_editionMenu;
};

} // namespace ondi
