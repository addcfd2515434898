// A small banded report engine for the PDF reports: bands printed one under
// the other on A4 portrait pages, a column header repeated at the top of each
// page while it is set, a footer with the report's title and "Page n", forced
// page breaks, and the document information written into the PDF's own
// information dictionary.
//
// It draws with QPainter on QPdfWriter and needs no window, so a worker may
// build a whole report (a QGuiApplication must exist for the fonts). One
// report unit is 1/96 inch; a band is as wide as Largeur().
#pragma once

#include <QByteArray>
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPdfWriter;

namespace ondi {

// --- The document information ------------------------------------------------------

struct TInfosPdf
{
    QString Createur;
    QString Titre;
    QString Auteur;
    QString Sujet;
};

// Appends to a complete PDF (classic cross-reference table, as Qt writes it)
// an incremental update whose information dictionary holds Creator, Title,
// Author and Subject (as UTF-16 text strings), keeping every other entry the
// trailer had. False, with pdf unchanged, when its trailer cannot be read.
bool AjouterInfosPdf(QByteArray &pdf, const TInfosPdf &infos);

// --- Layout helpers (pure) -------------------------------------------------------------

// A "|"-separated caption over three lines: one part on the middle line, two
// on the first and the third, three (or more, the rest joined by blanks on
// the third) on all three.
QStringList RepartirSurTroisLignes(const QString &legende);

// The size a banner of this many pixels is drawn at so that it fits
// 693 by 65 units, keeping its proportions (divided by the larger of
// height / 65 and width / 693, rounded down); empty for an empty picture.
QSize TailleBanniere(const QSize &pixels);

// The picture of a banner file: the first frame of an animated picture; a
// null picture when the path is empty or the file is not a picture.
QImage LireBanniere(const QString &chemin);

// The look of a text in a band.
struct TStyleTexte
{
    qreal Points = 9;
    bool Gras = false;
    QColor Couleur = Qt::black;
    int Alignement = Qt::AlignLeft | Qt::AlignVCenter;
    // Wrapped at word ends over several lines instead of cut on one.
    bool RetourLigne = false;
};

// --- The engine ----------------------------------------------------------------------

class TEtatPdf final
{
    Q_DISABLE_COPY_MOVE(TEtatPdf)

public:
    // Draws a band whose top-left corner is the rectangle's.
    using Dessin = std::function<void(QPainter &peintre, const QRectF &bande)>;

    TEtatPdf();
    ~TEtatPdf();

    // The width of a band, in report units.
    qreal Largeur() const;

    // The footer of every page: gauche at the left, libellePage + " " + the
    // page number at the right.
    void DefinirPied(const QString &gauche, const QString &libellePage);

    // A column header printed now (on a new page when no row would fit under
    // it) and again at the top of each following page, until RetirerEntete().
    void DefinirEntete(qreal hauteur, Dessin dessin);
    void RetirerEntete();

    // Prints a band under the previous one, on a new page when it does not
    // fit on this one (a band taller than a page is cut at the page's end).
    void Imprimer(qreal hauteur, const Dessin &dessin);
    // The next band starts a new page, unless this page holds nothing yet.
    void NouvellePage();
    // The page the next band goes on (1 for the first).
    int NumeroPage() const { return m_page; }
    // The height a text takes in that style within that width.
    qreal HauteurTexte(const QString &texte, qreal largeur, const TStyleTexte &style) const;

    // Ends the document and writes it with its information at chemin,
    // replacing the file. False when drawing or writing failed (nothing is
    // left at chemin then).
    bool Enregistrer(const QString &chemin, const TInfosPdf &infos);

private:
    void commencerPage();
    void finirPage();
    void imprimerBande(qreal hauteur, const Dessin &dessin);
    void imprimerAvecReserve(qreal hauteur, const Dessin &dessin, qreal reserve);

    QByteArray m_octets;
    QBuffer m_tampon;
    std::unique_ptr<QPdfWriter> m_ecrivain;
    QPainter m_peintre;
    bool m_pretAImprimer = false;
    int m_page = 1;
    qreal m_y = 0;
    bool m_pageVide = true;
    bool m_sautDemande = false;
    QString m_piedGauche;
    QString m_libellePage;
    qreal m_hauteurEntete = 0;
    Dessin m_entete;
};

// --- Drawing helpers ---------------------------------------------------------------------

// One text in a rectangle, on one line (cut at the rectangle's right).
void EcrireTexte(QPainter &peintre, const QRectF &rectangle, const QString &texte, const TStyleTexte &style = {});
// The height of one line of text in that style, in report units.
qreal HauteurLigne(const TStyleTexte &style = {});

// The station's details that close a report.
struct TCoordonneesRapport
{
    QString Responsable;
    QString Mail;
    QString Telephone;
    QString Radio;
    QString URL;
};

// The closing band: the comment when there is one (wrapped, 15 units from
// the top), then each detail that is not empty, in bold (the e-mail and web
// addresses in blue): the first 20 units below the comment (25 from the top
// without one), each next one 2 units below the previous.
void ImprimerConclusion(TEtatPdf &etat, const QString &commentaire, const TCoordonneesRapport &coordonnees);

} // namespace ondi
