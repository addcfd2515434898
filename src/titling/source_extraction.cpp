// Decoding title files and pages, and finding the title in them. Every input
// here comes from outside (a playout program's file, a server's page of up to
// 128 KiB), so the scanners are linear: a page made of "<" only must not cost
// a quadratic search.
#include "titling/sources.h"

#include "foundation/encodings.h"
#include "foundation/text_routines.h"
#include "foundation/utf8.h"
#include "foundation/xml.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ondi {

namespace {

QString DepuisUtf8OuAnsi(const QByteArray &octets)
{
    return EstUTF8(octets) ? QString::fromUtf8(octets) : DepuisAnsi(octets);
}

QString DepuisUtf16(const QByteArray &octets, bool grandBoutiste)
{
    QString texte;
    texte.reserve(int((octets.size() + 1) / 2));
    for (qsizetype i = 0; i < octets.size(); i += 2) {
        const auto a = quint8(octets[i]);
        const auto b = i + 1 < octets.size() ? quint8(octets[i + 1]) : quint8(0);
        texte.append(QChar(grandBoutiste ? char16_t((a << 8) | b) : char16_t((b << 8) | a)));
    }
    return texte;
}

// One piece of a page cut at its tags.
struct TMorceau
{
    enum Genre { Texte, Ouvrante, Fermante, Autre };
    Genre genre;
    QString texte; // a text piece, untrimmed
};

// Cuts the page at every "<" outside a tag and after every tag's ">". An
// unterminated tag at the end is dropped with the rest of the page.
std::vector<TMorceau> DecouperBalises(const QString &page)
{
    std::vector<TMorceau> morceaux;
    qsizetype i = 0;
    const qsizetype n = page.size();
    while (i < n) {
        const qsizetype ouverture = page.indexOf(QLatin1Char('<'), i);
        if (ouverture < 0) {
            morceaux.push_back({TMorceau::Texte, page.mid(i)});
            break;
        }
        morceaux.push_back({TMorceau::Texte, page.mid(i, ouverture - i)});
        const qsizetype fermeture = page.indexOf(QLatin1Char('>'), ouverture + 1);
        if (fermeture < 0)
            break;
        const QStringView balise = QStringView(page).mid(ouverture + 1, fermeture - ouverture - 1);
        TMorceau::Genre genre = TMorceau::Ouvrante;
        if (balise.startsWith(QLatin1Char('/')))
            genre = TMorceau::Fermante;
        else if (balise.startsWith(QLatin1Char('!')) || balise.startsWith(QLatin1Char('?'))
                 || balise.endsWith(QLatin1Char('/')))
            genre = TMorceau::Autre;
        morceaux.push_back({genre, QString()});
        i = fermeture + 1;
    }
    return morceaux;
}

} // namespace

// --- Text routines -------------------------------------------------------------

QString RognerTexte(const QString &texte)
{
    qsizetype debut = 0;
    qsizetype fin = texte.size();
    while (debut < fin && texte[debut].unicode() <= 32)
        ++debut;
    while (fin > debut && texte[fin - 1].unicode() <= 32)
        --fin;
    return texte.mid(debut, fin - debut);
}

QString CouperAuControle(const QString &texte)
{
    for (qsizetype i = 0; i < texte.size(); ++i)
        if (texte[i].unicode() <= 30)
            return texte.left(i);
    return texte;
}

QString DecoderTexteSource(const QByteArray &octets)
{
    if (octets.size() >= 2) {
        const auto a = quint8(octets[0]);
        const auto b = quint8(octets[1]);
        if (a == 0xEF && b == 0xBB) {
            // The mark is decoded like any character and then dropped, so
            // that "EF BB" followed by anything else loses exactly one.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
            return QString(utf8.decode(octets)).mid(1);
        }
        // Decoded as UTF-16 proper: keeping only the low byte of each unit
        // would turn a typographic apostrophe (U+2019) into a control
        // character that cuts the title.
        if (a == 0xFF && b == 0xFE)
            return DepuisUtf16(octets.mid(2), false);
        if (a == 0xFE && b == 0xFF)
            return DepuisUtf16(octets.mid(2), true);
    }
    return DepuisUtf8OuAnsi(octets);
}

QString SupprimerBalisesHTML(const QString &texte)
{
    const qsizetype n = texte.size();
    // Position of the next ">" and of the next "<" at or after each index.
    std::vector<qsizetype> prochainSup(size_t(n) + 1, -1);
    std::vector<qsizetype> prochainInf(size_t(n) + 1, -1);
    for (qsizetype i = n - 1; i >= 0; --i) {
        prochainSup[size_t(i)] = texte[i] == QLatin1Char('>') ? i : prochainSup[size_t(i) + 1];
        prochainInf[size_t(i)] = texte[i] == QLatin1Char('<') ? i : prochainInf[size_t(i) + 1];
    }
    QString sansBalises;
    sansBalises.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        if (texte[i] == QLatin1Char('<')) {
            const qsizetype sup = prochainSup[size_t(i) + 1];
            const qsizetype inf = prochainInf[size_t(i) + 1];
            if (sup >= 0 && (inf < 0 || sup < inf)) {
                i = sup;
                continue;
            }
        }
        sansBalises.append(texte[i]);
    }
    // Reducing pairs of blanks until none is left is making each run one blank.
    QString resultat;
    resultat.reserve(sansBalises.size());
    for (qsizetype i = 0; i < sansBalises.size(); ++i) {
        if (sansBalises[i] == QLatin1Char(' ') && !resultat.isEmpty() && resultat.back() == QLatin1Char(' '))
            continue;
        resultat.append(sansBalises[i]);
    }
    return resultat;
}

void TextesEntreBalises(const QString &page, QStringList &liste)
{
    liste.clear();
    for (const TMorceau &morceau : DecouperBalises(page)) {
        if (morceau.genre != TMorceau::Texte)
            continue;
        const QString texte = RognerTexte(morceau.texte);
        if (!texte.isEmpty())
            liste.append(texte);
    }
}

QStringList TextesEntreBalises(const QString &page)
{
    QStringList liste;
    TextesEntreBalises(page, liste);
    return liste;
}

// --- Local file ----------------------------------------------------------------

std::optional<TDebutFichier> LireDebutFichier(const QString &chemin)
{
    if (chemin.isEmpty())
        return TDebutFichier();
    const QByteArray nom = QFile::encodeName(chemin);
    struct stat etat = {};
    if (::stat(nom.constData(), &etat) != 0)
        return TDebutFichier(); // as absent (a dangling link too)
    if (!S_ISREG(etat.st_mode))
        return std::nullopt;
    // Non-blocking: a named pipe put in the file's place after the check
    // would otherwise hold the open until a writer comes.
    const int fd = ::open(nom.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<TDebutFichier> debut;
    if (::fstat(fd, &etat) == 0 && S_ISREG(etat.st_mode)) {
        // One byte more than kept tells a cut file.
        QByteArray octets(kTailleFichierMaximale + 1, Qt::Uninitialized);
        qsizetype lus = 0;
        bool echec = false;
        while (lus < octets.size()) {
            const ssize_t n = ::read(fd, octets.data() + lus, size_t(octets.size() - lus));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                echec = true;
                break;
            }
            if (n == 0)
                break;
            lus += n;
        }
        if (!echec) {
            debut.emplace();
            debut->tronque = lus > kTailleFichierMaximale;
            octets.truncate(qMin<qsizetype>(lus, kTailleFichierMaximale));
            debut->octets = std::move(octets);
        }
    }
    ::close(fd);
    return debut;
}

std::optional<QString> LirePremiereLigneFichierSiLisible(const QString &chemin)
{
    std::optional<TDebutFichier> debut = LireDebutFichier(chemin);
    if (!debut)
        return std::nullopt;
    QByteArray &octets = debut->octets;
    const bool tronque = debut->tronque;
    if (octets.size() > 1 && octets[1] == '\0')
        octets.prepend("\xFF\xFE", 2);
    if (tronque) {
        // A cut through a UTF-8 sequence would make the whole file read as
        // Windows-1252; the first line is all that is used anyway.
        const auto a = quint8(octets[0]);
        if (a != 0xFF && a != 0xFE) {
            qsizetype tete = octets.size();
            int suites = 0;
            while (tete > 0 && suites < 4 && EstOctetSuiteUTF8(quint8(octets[tete - 1]))) {
                --tete;
                ++suites;
            }
            if (tete > 0 && LongueurSequenceUTF8(quint8(octets[tete - 1])) > suites + 1)
                octets.truncate(tete - 1);
        }
    }
    const QString texte = RognerTexte(DecoderTexteSource(octets));
    return RognerTexte(CouperAuControle(texte));
}

QString LirePremiereLigneFichier(const QString &chemin)
{
    return LirePremiereLigneFichierSiLisible(chemin).value_or(QString());
}

QString LimiterTitre(const QString &titre)
{
    if (titre.size() <= kLongueurTitreMaximale)
        return titre;
    qsizetype longueur = kLongueurTitreMaximale;
    if (titre.at(longueur - 1).isHighSurrogate() && titre.at(longueur).isLowSurrogate())
        --longueur;
    return RognerTexte(titre.left(longueur));
}

// --- Requests and extraction ---------------------------------------------------

QString AdresseLecture(int typeSource, const QString &lien)
{
    QString adresse = lien.trimmed();
    QString page;
    if (typeSource == kSourceIcecast)
        page = QStringLiteral("status.xsl");
    else if (typeSource == kSourceSteamcast)
        page = QStringLiteral("status.xml");
    if (page.isEmpty() || adresse.isEmpty() || adresse.contains(page, Qt::CaseInsensitive))
        return adresse;
    if (!adresse.endsWith(QLatin1Char('/')))
        adresse += QLatin1Char('/');
    return adresse + page;
}

QByteArray PlageLecture(qint64 offset)
{
    if (offset <= 1)
        return {};
    return "bytes=" + QByteArray::number(offset) + '-' + QByteArray::number(offset + kLongueurPlage);
}

QString ExtraireTitreFichierLocal(const QString &ligne)
{
    return RognerTexte(DecoderEntitesHTML(ligne));
}

QString ExtraireTitreFichierDistant(const QByteArray &page)
{
    return RognerTexte(CouperAuControle(DecoderTexteSource(page)));
}

QString ExtraireTitreShoutcast(const QByteArray &page, const QString &tag)
{
    // The page's bytes are taken one character per byte, as ANSI.
    const QString texte = SupprimerBalisesHTML(DepuisAnsi(page));
    QString titre;
    const qsizetype position = tag.isEmpty() ? -1 : texte.indexOf(tag, 0, Qt::CaseSensitive);
    if (position >= 0) {
        const qsizetype debut = position + tag.size();
        const qsizetype tabulation = texte.indexOf(QLatin1Char('\t'), debut);
        if (tabulation >= 0)
            titre = RognerTexte(texte.mid(debut, tabulation - debut));
    }
    return RognerTexte(DecoderEntitesHTML(titre));
}

QString ExtraireTitreIcecast(const QByteArray &page, const QString &montage, const QString &tag)
{
    // Scanned one character per byte, so that the title's bytes come out as
    // they were and are decoded on their own: another mount's title in
    // another encoding must not change how this one reads.
    const std::vector<TMorceau> morceaux = DecouperBalises(QString::fromLatin1(page));
    const QString montageMinuscule = montage.toLower();
    size_t i = 0;
    for (; i < morceaux.size(); ++i) {
        const TMorceau &m = morceaux[i];
        if (m.genre == TMorceau::Texte && !RognerTexte(m.texte).isEmpty()
            && m.texte.toLower().contains(montageMinuscule))
            break;
    }
    for (++i; i < morceaux.size(); ++i) {
        const TMorceau &m = morceaux[i];
        if (m.genre == TMorceau::Texte && RognerTexte(m.texte).compare(tag, Qt::CaseInsensitive) == 0)
            break;
    }
    // The title is the content of the element that follows the tag's: a mount
    // without a title has an empty cell there, and the next text on the page
    // (another mount's heading, the footer) is not its title.
    QString titre;
    bool elementOuvert = false;
    for (++i; i < morceaux.size(); ++i) {
        const TMorceau &m = morceaux[i];
        if (m.genre == TMorceau::Texte) {
            const QString texte = RognerTexte(m.texte);
            if (!texte.isEmpty()) {
                titre = texte;
                break;
            }
        } else if (m.genre == TMorceau::Ouvrante) {
            elementOuvert = true;
        } else if (m.genre == TMorceau::Fermante && elementOuvert) {
            break;
        }
    }
    // UTF-8 before the entities: an entity may give a character whose
    // Windows-1252 byte would spoil the UTF-8 test.
    return RognerTexte(DecoderEntitesHTML(DepuisUtf8OuAnsi(titre.toLatin1())));
}

QString ExtraireTitreSteamcast(const QByteArray &page, const QString &montage)
{
    TXMLParser analyseur;
    if (page.isEmpty() || !analyseur.Analyser(page))
        return {};
    TXMLTag *steamcast = analyseur.Document()->Racine();
    if (steamcast && steamcast->Nom() != QLatin1String("steamcast"))
        steamcast = steamcast->EnfantNomme(QStringLiteral("steamcast"));
    if (!steamcast)
        return {};
    const TXMLTag *sources = steamcast->EnfantNomme(QStringLiteral("sources"));
    if (!sources)
        return {};
    QString titre;
    for (int i = 0; i < sources->NombreEnfants() && titre.isEmpty(); ++i) {
        const TXMLTag *source = sources->Enfant(i);
        const TXMLTag *montageSource = source->EnfantNomme(QStringLiteral("mount"));
        if (!montageSource || montageSource->Texte.compare(montage, Qt::CaseInsensitive) != 0)
            continue;
        if (const TXMLTag *chanson = source->EnfantNomme(QStringLiteral("meta_song")))
            titre = chanson->Texte;
    }
    return RognerTexte(DecoderEntitesHTML(titre));
}

QString ExtraireTitrePage(int typeSource, const QByteArray &page, const QString &montage, const QString &tag)
{
    switch (typeSource) {
    case kSourceFichierDistant:
        return ExtraireTitreFichierDistant(page);
    case kSourceShoutcast:
        return ExtraireTitreShoutcast(page, tag);
    case kSourceIcecast:
        return ExtraireTitreIcecast(page, montage, tag);
    case kSourceSteamcast:
        return ExtraireTitreSteamcast(page, montage);
    default:
        return {};
    }
}

QString OffsetPropose(const QByteArray &page, const QString &montage)
{
    const qsizetype index = page.toLower().indexOf(montage.toLower().toUtf8());
    if (index < 0)
        return QStringLiteral("1");
    const qint64 p = index + 1;
    return QString::number(qMax<qint64>((p / 100) * 100 - 10240, 2));
}

} // namespace ondi
