// The program's message boxes and file choosers, asked through one seam.
//
// A page describes the box or the chooser it needs (`TBoite`,
// `TChoixFichier`) and asks `Dialogues()`; by default that opens the real
// Qt box or chooser, modal on the page's window. A test puts its own
// `TDialogues` in place for its life (`TDialoguesEnPlace`) to read what was
// asked and to answer it, so no page carries hooks of its own for them.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

namespace ondi {

// A message box. Its text is always shown as plain text: it may hold a
// path, a title or a server's reply, never markup.
struct TBoite
{
    QMessageBox::Icon icone = QMessageBox::Information;
    QString titre = QStringLiteral("Ondivelkaster");
    QString texte;
    QMessageBox::StandardButtons boutons = QMessageBox::Ok;
    // NoButton leaves Qt's choice (its default button, its escape rules).
    QMessageBox::StandardButton defaut = QMessageBox::NoButton;
    QMessageBox::StandardButton echap = QMessageBox::NoButton;
};

// A file or a folder to choose.
struct TChoixFichier
{
    enum class Mode {
        Ouvrir,      // an existing file
        Enregistrer, // an existing file or a new name
        Dossier,     // an existing folder
    };
    Mode mode = Mode::Ouvrir;
    QString titre;
    QString dossier; // where the chooser opens; empty: Qt's choice
    QString fichier; // the name proposed in it (a bare name or a path)
    QStringList filtres;
    QString filtre;  // the filter chosen first
    QString suffixe; // added to a name typed without one
    // The suffix ends every name that does not end in it already (case
    // ignored), one with dots of its own ("copie du 18.12.2026") too.
    bool suffixeImpose = false;
    bool confirmerEcrasement = true; // saving over a file asks first
    QString nomObjet;                // the chooser's object name, if any
};

class TDialogues
{
public:
    virtual ~TDialogues() = default;

    // The button chosen; a box closed without one answers its escape
    // button (Qt's rules when none is given).
    virtual QMessageBox::StandardButton Montrer(QWidget *parent, const TBoite &boite);

    // The path chosen, empty when cancelled; filtreChoisi, when given,
    // receives the filter the user left selected.
    virtual QString Choisir(QWidget *parent, const TChoixFichier &choix, QString *filtreChoisi = nullptr);
};

// The seam the program asks: the real boxes unless something was put in place.
TDialogues &Dialogues();

// Puts a seam in place for this object's life, then the previous one again.
class TDialoguesEnPlace final
{
public:
    explicit TDialoguesEnPlace(TDialogues &dialogues);
    ~TDialoguesEnPlace();
    TDialoguesEnPlace(const TDialoguesEnPlace &) = delete;
    TDialoguesEnPlace &operator=(const TDialoguesEnPlace &) = delete;

private:
    TDialogues *m_precedent;
};

// The boxes the pages ask most, titled with the product's name.
QMessageBox::StandardButton Demander(QWidget *parent, QMessageBox::Icon icone, const QString &texte,
                                     QMessageBox::StandardButtons boutons,
                                     QMessageBox::StandardButton defaut = QMessageBox::NoButton,
                                     QMessageBox::StandardButton echap = QMessageBox::NoButton);
void Informer(QWidget *parent, const QString &texte);
void Avertir(QWidget *parent, const QString &texte);
void SignalerErreur(QWidget *parent, const QString &texte);
// A file that could not be written: an error box with its path, the failed
// save's text and the system's reason.
void SignalerEchecEnregistrement(QWidget *parent, const QString &chemin, const QString &raison);

// An existing file to open, a name to save under, a folder; empty when cancelled.
QString ChoisirFichierAOuvrir(QWidget *parent, const QString &titre, const QString &dossier, const QString &filtres);
QString ChoisirFichierAEnregistrer(QWidget *parent, TChoixFichier choix);
QString ChoisirDossier(QWidget *parent, const QString &titre, const QString &depart);

} // namespace ondi
