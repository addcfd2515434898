/*
 * Publishes the recent plays as an XML document or an XHTML page, written to a file, or as zipped
 * XML posted to a URL. The plays travel with the station, the code labels and the moment of
 * publication in one TDonneesPublication, from which both forms are built without touching the
 * database. The upload thread fills in the moment and the plays itself just before sending, while
 * EcrireFichierPlaylist takes them as given. Reading and sending absorb standard exceptions: the
 * first returns a shorter list, the second false.
 */
#include "history/history_publication.h"

#include "foundation/database.h"
#include "foundation/http.h"
#include "foundation/urls.h"
#include "foundation/zip.h"
#include "foundation/dates.h"
#include "foundation/texts.h"
#include "foundation/xml_envelope.h"
#include "history/playlist_query.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <exception>

namespace ondi {

// The successor row n is joined without a titre_id test, so a blanked row still ends the play
// before it. The title and artist joins are inner ones: unlike in the grid, a play missing either
// is left out.
QList<TDiffusionPubliee> LireDiffusionsPubliees(qint64 maintenant, int jours)
{
    QList<TDiffusionPubliee> diffusions;
    try {
        // A play lasts until the row whose id is one higher, whose listeners
        // also stand in for a play that counted none.
        Requete requete(QStringLiteral(
            "SELECT h.`date`, duree_diffusion(h.`id`, h.`date`, n.`date`), h.`auditeurs`, n.`auditeurs`, t.`id`, t.`titre`, a.`id`, a.`artiste`, "
            "a.`nom`, a.`prenom`, t.`interpretes_presents`, t.`duree`, t.`auteur`, t.`compositeur`, t.`marque`, "
            "t.`isrc`, t.`reference_commerciale`, t.`code_barre`, t.`rondelle`, t.`piste`, t.`genre`, t.`support` "
            "FROM `diffusion_historique` h "
            "LEFT JOIN `diffusion_historique` n ON n.`id` = h.`id` + 1 "
            "JOIN `diffusion_playlist_titres` t ON t.`id` = h.`titre_id` "
            "JOIN `diffusion_playlist_artistes` a ON a.`id` = t.`artiste_id` "
            "WHERE h.`titre_id` > 0 AND h.`date` >= ? AND h.`date` < ? ORDER BY h.`date` DESC, h.`id` DESC"));
        // The end is exclusive: a play dated exactly maintenant waits for the next publication.
        // The start is a plain subtraction on local readings, with no allowance for a clock
        // change.
        requete.lier(1, maintenant - qint64(jours) * 86400).lier(2, maintenant);
        while (requete.suivante()) {
            TDiffusionPubliee d;
            // The column numbers follow the SELECT list, so a column inserted there shifts every
            // index after it.
            d.Date = requete.entier(0);
            // A null duration leaves Duree unset, which keeps an unknown length apart from one of
            // 0 seconds.
            if (!requete.estNul(1))
                d.Duree = requete.entier(1);
            d.Auditeurs = int(requete.entier(2));
            d.AuditeursSuivants = requete.estNul(3) ? 0 : int(requete.entier(3));
            d.TitreId = requete.entier(4);
            d.Titre = requete.texte(5);
            d.ArtisteId = requete.entier(6);
            d.Artiste = requete.texte(7);
            d.Nom = requete.texte(8);
            d.Prenom = requete.texte(9);
            d.InterpretesPresents = int(requete.entier(10));
            d.DureeMoyenne = int(requete.entier(11));
            d.Auteur = requete.texte(12);
            d.Compositeur = requete.texte(13);
            d.Marque = requete.texte(14);
            d.Isrc = requete.texte(15);
            d.Reference = requete.texte(16);
            d.CodeBarre = requete.texte(17);
            d.Rondelle = int(requete.entier(18));
            d.Piste = int(requete.entier(19));
            d.Genre = requete.texte(20);
            d.Support = requete.texte(21);
            diffusions.push_back(std::move(d));
        }
    } catch (const std::exception &) {
        // the plays read so far are published
    }
    return diffusions;
}

// With 0 listeners and 12 on the next row the result is 12; with 0 on both it is -1, so 0 is never
// published.
int AuditeursPublies(const TDiffusionPubliee &d)
{
    if (d.Auditeurs >= 1)
        return d.Auditeurs;
    if (d.AuditeursSuivants >= 1)
        return d.AuditeursSuivants;
    return -1;
}

namespace {

void ajouterDiffusion(TXMLDocument &d, TXMLTag *playlist, const TDiffusionPubliee &p,
                      const TDonneesPublication &donnees)
{
    TXMLTag *entry = AjouterElement(d, playlist, "entry", QString());
    entry->AjouterAttribut(QStringLiteral("start"), QString::number(UnixLocaleVersUTC(p.Date)));
    // The attribute is written even when the length is unknown, then with an empty value.
    entry->AjouterAttribut(QStringLiteral("duration"), p.Duree ? QString::number(*p.Duree) : QString());
    TChansonXML c;
    c.Id = p.TitreId;
    c.Titre = p.Titre;
    c.ArtisteId = p.ArtisteId;
    c.Alias = p.Artiste;
    c.Nom = p.Nom;
    c.Prenom = p.Prenom;
    c.InterpretesPresents = p.InterpretesPresents;
    // The song carries the title's own stored duration; the length of this airing is in the
    // entry's attribute above.
    c.Duree = p.DureeMoyenne;
    c.Auteur = p.Auteur;
    c.Compositeur = p.Compositeur;
    c.Marque = p.Marque;
    c.Isrc = p.Isrc;
    c.ReferenceCommerciale = p.Reference;
    c.CodeBarre = p.CodeBarre;
    c.Rondelle = p.Rondelle;
    c.Piste = p.Piste;
    c.Genre = p.Genre;
    c.LibelleGenre = LibelleCode(p.Genre, donnees.Genres);
    c.Support = p.Support;
    c.LibelleSupport = LibelleCode(p.Support, donnees.Supports);
    AjouterChansonXML(d, entry, c);
    AjouterElement(d, entry, "listeners", AuditeursPublies(p));
}

// Now, or a play's start, as the page shows it: day and month, then the
// time to the minute.
QString momentPage(qint64 date, bool avecJour)
{
    return FormaterDate(QStringLiteral("- hh:mm"), true, avecJour, DateHeureDepuisUnixLocale(date));
}

} // namespace

void ConstruireDocumentHistorique(TXMLDocument &d, const TDonneesPublication &donnees)
{
    TXMLTag *racine = donnees.Version.isEmpty() ? CreerEnveloppe(d) : CreerEnveloppe(d, donnees.Version);
    // Without a root there is nothing to attach to, and the document stays as CreerEnveloppe left
    // it.
    if (!racine)
        return;
    const TStationPublication &s = donnees.Station;
    TXMLTag *radio = AjouterElement(d, racine, "radio", QString());
    AjouterElement(d, radio, "name", s.Nom.trimmed());
    AjouterElement(d, radio, "url", s.Url.trimmed());
    AjouterElement(d, radio, "contact", s.Contact.trimmed());
    AjouterElement(d, radio, "mail", s.Mail.trimmed());
    AjouterElement(d, radio, "phone", s.Telephone.trimmed());
    AjouterTimestamp(d, racine, donnees.Maintenant);
    TXMLTag *playlist = AjouterElement(d, racine, "playlist", QString());
    // With no plays the playlist element is still present, without entries.
    for (const TDiffusionPubliee &p : donnees.Diffusions)
        ajouterDiffusion(d, playlist, p, donnees);
    // Comes last, once every element hangs from the root, so that the formatting covers the whole
    // tree.
    MettreEnForme(racine);
}

QByteArray TexteDocumentHistorique(const TDonneesPublication &donnees)
{
    TXMLDocument document;
    ConstruireDocumentHistorique(document, donnees);
    return TexteDocumentXML(document);
}

// The lines are gathered as text first and turned into bytes in one place at the end. The moment
// shown is donnees.Maintenant, not the clock at the time of the call.
QByteArray PageHistoriqueXHTML(const TDonneesPublication &donnees)
{
    QStringList l;
    const QString legende = Texte(232);
    // The refresh tag makes a browser reload the page every 90 seconds. In the heading,
    // lower-casing comes before encoding, so it cannot change the case of an entity's name.
    l << QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">")
      << QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"fr\" lang=\"fr\">")
      << QStringLiteral("<head>")
      << QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />")
      << QStringLiteral("<meta http-equiv=\"refresh\" content=\"90\" />")
      << QStringLiteral("<title>") + EncoderEntitesHTML(legende + u' ' + momentPage(donnees.Maintenant, false))
            + QStringLiteral("</title>")
      << QStringLiteral("</head>") << QStringLiteral("<body bgcolor=\"black\">")
      << QStringLiteral("<div align=\"center\" style=\"color: #FFFF00;\">")
      << QStringLiteral("<font size=\"5\"><b>")
            + EncoderEntitesHTML(MinusculesRecherche(legende + u' ' + momentPage(donnees.Maintenant, true)))
            + QStringLiteral("</b></font><br/><br/>")
      << QStringLiteral("<table border=\"1\">") << QStringLiteral("<tr>");
    const int entetes[] = {235, 236, 237};
    // Only the first cell sets a height, which is enough for the whole row.
    for (int i = 0; i < 3; ++i) {
        l << (i == 0 ? QStringLiteral("<td align=\"center\" height=\"30\">") : QStringLiteral("<td align=\"center\">"))
                + QStringLiteral("<div style=\"width: 250px;\"><font size=\"4\">")
                + EncoderEntitesHTML(Texte(entetes[i])) + QStringLiteral("</font></div></td>");
    }
    l << QStringLiteral("</tr>");
    // Artist and title come from the database and may hold & or <, which would be read as markup
    // if they were not encoded.
    for (const TDiffusionPubliee &p : donnees.Diffusions) {
        l << QStringLiteral("<tr style=\"color: #FFFFFF;\">")
          << QStringLiteral("<td align=\"center\">") + EncoderEntitesHTML(p.Artiste) + QStringLiteral("</td>")
          << QStringLiteral("<td align=\"center\">") + EncoderEntitesHTML(p.Titre) + QStringLiteral("</td>")
          << QStringLiteral("<td align=\"center\">") + EncoderEntitesHTML(momentPage(p.Date, true))
                + QStringLiteral("</td>")
          << QStringLiteral("</tr>");
    }
    l << QStringLiteral("</table>") << QStringLiteral("</div>") << QStringLiteral("</body>")
      << QStringLiteral("</html>");
    // UTF-8 matches the charset declared in the page's head; each line, the last included, ends
    // with CR LF.
    QByteArray octets;
    for (const QString &ligne : std::as_const(l))
        octets += ligne.toUtf8() + "\r\n";
    return octets;
}

// The last extension decides, whatever its case: "a.XML" gives the document, while "a.xml.html" or
// a name without extension gives the page.
QByteArray ContenuFichierPlaylist(const QString &chemin, const TDonneesPublication &donnees)
{
    if (QFileInfo(chemin).suffix().compare(QStringLiteral("xml"), Qt::CaseInsensitive) == 0)
        return TexteDocumentHistorique(donnees);
    return PageHistoriqueXHTML(donnees);
}

bool EcrireFichierPlaylist(const QString &chemin, const TDonneesPublication &donnees)
{
    // Only "/" counts as a separator. A bare file name (-1) and a file directly under "/" (0) are
    // both refused, and a missing folder is not created.
    const qsizetype barre = chemin.lastIndexOf(u'/');
    if (barre <= 0 || !QDir(chemin.left(barre)).exists())
        return false;
    // QSaveFile writes to a temporary file that replaces the target only at commit, so a failure
    // leaves the previous playlist intact and a reader never meets a half-written one.
    QSaveFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly))
        return false;
    const QByteArray contenu = ContenuFichierPlaylist(chemin, donnees);
    // A short write, on a full disk for instance, must not replace the target.
    if (fichier.write(contenu) != contenu.size()) {
        fichier.cancelWriting();
        return false;
    }
    return fichier.commit();
}

void RemplirFormulaireHistorique(TIdMultiPartFormDataStreamEx &formulaire, const QByteArray &archive,
                                 const QString &motDePasse)
{
    formulaire.AddFormFieldStream(QStringLiteral("historique"), QStringLiteral("historique.zip"), archive,
                                  QStringLiteral("application/zip"));
    // Without a password the field is absent from the form rather than sent empty.
    if (!motDePasse.isEmpty())
        formulaire.AddFormField(QStringLiteral("motdepasse"), motDePasse);
}

bool EnvoyerHistorique(const QString &adresse, const TDonneesPublication &donnees, const QString &motDePasse)
{
    const QString url = adresse.trimmed();
    // Checked before any work: another scheme or a malformed address costs no archive.
    if (!URLValide(url, {QStringLiteral("http"), QStringLiteral("https")}))
        return false;
    try {
        // Declared before the form, the archive is destroyed after it and so outlives any use the
        // form makes of it.
        const QByteArray archive = CreerArchiveZip(QStringLiteral("historique.xml"), TexteDocumentHistorique(donnees));
        if (archive.isEmpty())
            return false;
        TIdMultiPartFormDataStreamEx formulaire;
        RemplirFormulaireHistorique(formulaire, archive, motDePasse);
        TIDHttp http;
        http.ReadTimeout = 60000;
        http.HandleRedirects = true;
        http.RedirectMaximum = 1;
        // The reply is not read ("OK" from the script). The script may stay
        // silent a minute while it stores the history: twice that, plus the
        // archive's time to go.
        http.TailleMaximale = kTailleReponseCourte;
        // Size() is taken once the form is filled, so the allowance covers the archive and the
        // fields.
        http.DelaiMaximal = DelaiMaximalEnvoi(formulaire.Size(), 2 * http.ReadTimeout);
        // True means only that Post returned without an exception.
        http.Post(url, formulaire);
        return true;
    } catch (const std::exception &) {
        return false; // the next publication tries again
    }
}

// The thread owns its copies of the data and the callbacks. Maintenant and Diffusions need not be
// set by the caller, since Executer overwrites both.
TThreadEnvoiPlaylistURL::TThreadEnvoiPlaylistURL(const QString &adresse, TDonneesPublication donnees, int jours,
                                                 QString motDePasse, std::function<qint64()> horloge,
                                                 std::function<void()> terminer)
    : m_adresse(adresse.trimmed())
    , m_donnees(std::move(donnees))
    , m_jours(jours)
    , m_motDePasse(std::move(motDePasse))
    , m_horloge(std::move(horloge))
    , m_terminer(std::move(terminer))
{
}

void TThreadEnvoiPlaylistURL::Executer()
{
    // Read when the job runs, not when it is created, so a late start still publishes up to the
    // present.
    m_donnees.Maintenant = m_horloge ? m_horloge() : MaintenantUnixLocale();
    m_donnees.Diffusions = LireDiffusionsPubliees(m_donnees.Maintenant, m_jours);
    // Reading may take a while; a stop requested meanwhile spares the upload. The result is
    // ignored, so a failed upload still reaches the end call.
    if (!Termine())
        EnvoyerHistorique(m_adresse, m_donnees, m_motDePasse);
    // A stopped job ends silently, without the end call.
    if (Termine() || !m_terminer)
        return;
    // The lambda holds this local by reference, so it must stay alive until the call has run.
    const auto terminer = m_terminer;
    Synchroniser([&] { terminer(); });
}

} // namespace ondi
