// How a server's answer reads.
#include "audience/polling_answers.h"

#include "audience/polling_reading.h"
#include "foundation/xml_parser.h"

#include <algorithm>

namespace ondi {

using lecture_sondage::Arrondir;
using lecture_sondage::AuditeursPlausibles;
using lecture_sondage::LireEntier;

namespace {

// A figure of a status page: 0 when the element is missing or not a number,
// never below 0.
int LireFigure(const TXMLTag *element)
{
    // A figure outside the int range fails to convert and gives 0, and so does a negative one such
    // as "-5".
    return element ? std::max(LireEntier(element->Texte), 0) : 0;
}

// A missing element reads as 0 listeners.
bool auditeursPlausibles(const TXMLTag *element)
{
    // Text that is no number passes here as well, since LireFigure later turns it into 0. Only a
    // figure above kAuditeursMax is refused.
    return !element || AuditeursPlausibles(element->Texte);
}

// The first child of parent named nom (case ignored) whose attribute "mount"
// (case ignored) equals montage (case ignored).
const TXMLTag *SourceDuMontage(const TXMLTag *parent, const QString &montage)
{
    // The Steamcast branch passes the result of EnfantNomme straight in, so a page without a
    // "sources" element arrives here as a null parent.
    if (!parent)
        return nullptr;
    for (int i = 0; i < parent->NombreEnfants(); ++i) {
        const TXMLTag *enfant = parent->Enfant(i);
        if (enfant->Nom().compare(QLatin1StringView("source"), Qt::CaseInsensitive) != 0)
            continue;
        for (int a = 0; a < enfant->NombreAttributs(); ++a) {
            const TAttribut *attribut = enfant->Attribut(a);
            if (attribut->Nom.compare(QLatin1StringView("mount"), Qt::CaseInsensitive) == 0
                && attribut->Valeur.compare(montage, Qt::CaseInsensitive) == 0)
                return enfant;
        }
    }
    return nullptr;
}

} // namespace

// Works in two steps: the declaration is cut off first, then one pass copies each character that
// lies outside a "<!...>" part.
QString NettoyerReponseXML(const QString &reponse)
{
    QString texte = reponse;
    if (texte.contains(QLatin1StringView("<?xml"))) {
        // Everything up to the first ">" is removed, so characters in front of the declaration go
        // with it.
        const qsizetype fin = texte.indexOf(u'>');
        if (fin >= 0)
            texte.remove(0, fin + 1);
    }
    QString resultat;
    resultat.reserve(texte.size());
    // Counts the "<!" parts still open. With <!DOCTYPE a [<!ENTITY b "c">]><a/> it goes 1, 2, back
    // to 1 at the first ">", to 0 at the second, and <a/> is what remains.
    int profondeur = 0;
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte.at(i);
        if (c == u'<' && i + 1 < texte.size() && texte.at(i + 1) == u'!') {
            ++profondeur;
            ++i;
            continue;
        }
        if (profondeur > 0) {
            if (c == u'>')
                --profondeur;
            continue;
        }
        resultat += c;
    }
    return resultat.trimmed();
}

// The state is set before each check, so that an early return carries the right outcome. The
// figures are filled only once state 3 is certain and otherwise keep their zeros.
TResultatServeur AnalyserReponseServeur(const TServeur &serveur, const QString &reponse)
{
    TResultatServeur r;
    const QString texte = NettoyerReponseXML(reponse);

    if (serveur.TypeServeur == kTypeAudienceService) {
        bool ok = false;
        const int auditeurs = LireEntier(texte, &ok);
        // Both tests are needed: "1000001" converts to an int without trouble and is refused only
        // by AuditeursPlausibles, while "1000000" is still accepted.
        if (!ok || auditeurs < 0 || texte.isEmpty() || !AuditeursPlausibles(texte)) {
            r.Etat = kEtatAudienceIlisible;
            return r;
        }
        r.Etat = kEtatAudienceOK;
        // The answer is a bare listener count, so the bitrate is a fixed figure, and the capacity
        // and average are marked unknown with -1.
        r.Bitrate = 128;
        r.Slots = -1;
        r.Auditeurs = auditeurs;
        r.Moyenne = -1;
        return r;
    }

    TXMLParser analyseur;
    // The document is asked for its root only after a successful parse; a failed parse and a
    // missing root both end as a null pointer.
    const TXMLTag *racine = analyseur.Analyser(texte) ? analyseur.Document()->Racine() : nullptr;
    // Unreadable is the outcome until a branch proves otherwise. It also stands for a server type
    // the switch does not know.
    r.Etat = kEtatAudienceIlisible;
    if (!racine)
        return r;

    switch (serveur.TypeServeur) {
    case kTypeAudienceShoutcast:
    case kTypeAudienceShoutcast2: {
        const TXMLTag *statut = racine->EnfantNomme(QStringLiteral("STREAMSTATUS"));
        // A missing STREAMSTATUS, or any value but "1", leaves state 1 and not state 0.
        if (!statut || statut->Texte.trimmed() != QLatin1StringView("1"))
            return r;
        const TXMLTag *auditeurs = racine->EnfantNomme(QStringLiteral("CURRENTLISTENERS"));
        // Must come before LireFigure: a figure too long for an int would read as 0 there and pass
        // for a server without listeners.
        if (!auditeursPlausibles(auditeurs))
            return r;
        r.Etat = kEtatAudienceOK;
        r.Bitrate = LireFigure(racine->EnfantNomme(QStringLiteral("BITRATE")));
        r.Slots = LireFigure(racine->EnfantNomme(QStringLiteral("MAXLISTENERS")));
        r.Auditeurs = LireFigure(auditeurs);
        // Without listeners the average is 0, whatever the page says.
        r.Moyenne = r.Auditeurs > 0 ? LireFigure(racine->EnfantNomme(QStringLiteral("AVERAGETIME"))) : 0;
        return r;
    }
    case kTypeAudienceIcecast: {
        // The page has been read by now, so a mount that is not found means state 0 and no longer
        // state 1.
        r.Etat = kEtatAudienceCoupe;
        const TXMLTag *source = SourceDuMontage(racine, MontageAudience(serveur));
        if (!source)
            return r;
        r.Etat = kEtatAudienceOK;
        r.Bitrate = LireFigure(source->EnfantNomme(QStringLiteral("bitrate")));
        // A missing or non-numeric value, such as the word "unlimited", gives 0, which is also the
        // mark for unlimited capacity.
        r.Slots = LireFigure(source->EnfantNomme(QStringLiteral("max_listeners")));
        return r;
    }
    case kTypeAudienceSteamcast: {
        r.Etat = kEtatAudienceCoupe;
        const TXMLTag *source = SourceDuMontage(racine->EnfantNomme(QStringLiteral("sources")),
                                                MontageAudience(serveur));
        if (!source)
            return r;
        const TXMLTag *auditeurs = source->EnfantNomme(QStringLiteral("nodes"));
        if (!auditeursPlausibles(auditeurs)) {
            // The mount was found, so the state must move from 0 back to 1: it is the figure that
            // cannot be used.
            r.Etat = kEtatAudienceIlisible;
            return r;
        }
        r.Etat = kEtatAudienceOK;
        r.Bitrate = LireFigure(source->EnfantNomme(QStringLiteral("bitrate")));
        r.Slots = LireFigure(source->EnfantNomme(QStringLiteral("max_nodes")));
        r.Auditeurs = LireFigure(auditeurs);
        r.Moyenne = r.Auditeurs > 0 ? LireFigure(source->EnfantNomme(QStringLiteral("average_connect_time"))) : 0;
        return r;
    }
    default:
        return r;
    }
}

// Counts the "listener" children and adds up their times in one pass. The two outputs are written
// only at the end, so a false return leaves the caller's values as they were.
bool AnalyserListeClientsIcecast(const QString &reponse, int &auditeurs, int &moyenne)
{
    TXMLParser analyseur;
    if (!analyseur.Analyser(NettoyerReponseXML(reponse)))
        return false;
    const TXMLTag *racine = analyseur.Document()->Racine();
    if (!racine)
        return false;
    int nombre = 0;
    // Each time can be as large as an int, so the sum is kept in 64 bits.
    qint64 secondes = 0;
    // A page that reads but has no "source" element is not a failure: it gives 0 listeners,
    // average 0 and true.
    if (const TXMLTag *source = racine->EnfantNomme(QStringLiteral("source"))) {
        for (int i = 0; i < source->NombreEnfants(); ++i) {
            const TXMLTag *enfant = source->Enfant(i);
            if (enfant->Nom().compare(QLatin1StringView("listener"), Qt::CaseInsensitive) != 0)
                continue;
            ++nombre;
            // A listener without a readable "Connected" still counts, with 0 seconds, and so
            // lowers the mean.
            secondes += LireFigure(enfant->EnfantNomme(QStringLiteral("Connected")));
        }
    }
    auditeurs = nombre;
    // Times of 10 and 15 seconds give 12.5, which Arrondir takes to the even 12. The test on
    // nombre avoids a division by zero.
    moyenne = nombre > 0 ? int(Arrondir(double(secondes) / nombre)) : 0;
    return true;
}

} // namespace ondi
