/*
 * Writes a ZIP archive into a memory buffer, one entry at a time. SetContainer attaches the
 * buffer; AddContent checks a content and hands it to WriteToContainer, which comes back through
 * WriteContent to open the entry, compress its data and patch its header; SetContainer(nullptr)
 * then writes the directory that makes the bytes an archive. Archive and content point at each
 * other while an entry is open, so whichever goes first has to release the other. An entry that
 * fails halfway leaves m_entreeOuverte set, and the archive then refuses to be continued or
 * closed.
 */
#include "foundation/zip.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <zlib.h>

#include "foundation/files.h"

namespace ondi {

namespace {

constexpr qsizetype kTailleTampon = 1024 * 1024;

constexpr quint32 kSignatureLocale = 0x04034B50;
constexpr quint32 kSignatureCentrale = 0x02014B50;
constexpr quint32 kSignatureFin = 0x06054B50;
constexpr quint16 kVersionNecessaire = 20;
constexpr quint16 kVersionCreation = 0;
// Bit 11: name and comment are UTF-8. Only set when they hold something
// beyond ASCII, so the program's own names keep the plain layout; without it
// readers decode the bytes as code page 437.
constexpr quint16 kDrapeauUtf8 = 0x0800;
constexpr qsizetype kTailleEnteteLocale = 30;
// Offset of the CRC in the local header, after the signature and five 16-bit fields (4 + 10 = 14).
// The two sizes follow it directly, so FermerEntree patches all three with one write of 12 bytes.
constexpr int kPositionCrc = 14;
constexpr quint64 kMax32 = 0xFFFFFFFFu;
constexpr int kMaxEntrees = 0xFFFF;

const QString kTropGrand = QStringLiteral("Archive too large for the ZIP format");

// The format is little-endian whatever the machine: 0x0102 is appended as 02 01.
void ajouter16(QByteArray &octets, quint16 valeur)
{
    char tampon[2];
    qToLittleEndian(valeur, tampon);
    octets.append(tampon, 2);
}

void ajouter32(QByteArray &octets, quint32 valeur)
{
    char tampon[4];
    qToLittleEndian(valeur, tampon);
    octets.append(tampon, 4);
}

// Lengths in the headers are 16 bits: a longer field would shift everything
// after it.
quint16 longueur16(const QByteArray &octets)
{
    if (octets.size() > 0xFFFF)
        throw EInvalidContainer(kTropGrand);
    return static_cast<quint16>(octets.size());
}

// Sizes and offsets have 32 bits. A plain cast would turn 4294967296 into 0 and make the directory
// point at the wrong place, so anything above the limit raises.
quint32 valeur32(quint64 valeur)
{
    if (valeur > kMax32)
        throw EInvalidContainer(kTropGrand);
    return static_cast<quint32>(valeur);
}

bool estAscii(const QByteArray &octets)
{
    return std::all_of(octets.cbegin(), octets.cend(), [](char c) { return static_cast<uchar>(c) < 0x80; });
}

// Deflate's level in bits 1 and 2: maximum, fast, super fast.
quint16 drapeauxNiveau(int niveau)
{
    switch (niveau) {
    case 8:
        return 2;
    case 2:
        return 4;
    case 1:
        return 6;
    default:
        return 0;
    }
}

// DOS packing: hours, minutes and half seconds in one word, years since 1980, month and day in the
// other. 13:45:31 gives 13 * 2048 + 45 * 32 + 15 = 28079, and the odd second is lost.
void dateDos(const QDateTime &moment, quint16 &heure, quint16 &date)
{
    const QDateTime local = moment.isValid() ? moment.toLocalTime() : QDateTime();
    QDate jour = local.date();
    QTime temps = local.time();
    if (!local.isValid() || jour.year() < 1980) {
        jour = QDate(1980, 1, 1);
        temps = QTime(0, 0, 0);
    } else if (jour.year() > 2107) {
        // The year has 7 bits, so 1980 + 127 = 2107 is the last one; 58 is the last second that
        // survives the halving.
        jour = QDate(2107, 12, 31);
        temps = QTime(23, 59, 58);
    }
    heure = static_cast<quint16>((temps.hour() << 11) | (temps.minute() << 5) | (temps.second() / 2));
    date = static_cast<quint16>(((jour.year() - 1980) << 9) | (jour.month() << 5) | jour.day());
}

QString nomStocke(const QString &nom)
{
    QString resultat = nom;
    resultat.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return resultat;
}

void ouvrirFlux(QBuffer &flux)
{
    if (!flux.isOpen())
        flux.open(QIODevice::ReadWrite);
}

} // namespace

ENanoZip::ENanoZip(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

// ---------------------------------------------------------------------------
// TNanoContent

TNanoContent::TNanoContent()
{
    m_flux.open(QIODevice::ReadWrite);
    Clear();
}

TNanoContent::~TNanoContent()
{
    if (m_proprietaire) {
        // A destructor cannot report: the archive remembers that its entry is
        // incomplete and refuses to close.
        try {
            WriteToContainer(true, true);
        } catch (...) {
        }
        if (m_proprietaire)
            m_proprietaire->Abandonner(this);
    }
}

void TNanoContent::Clear()
{
    // Leaving the archive comes first. If this content's entry is still open, Abandonner blocks
    // the archive; after a completed entry m_contenuOuvert is already null and only the link is
    // cut.
    if (m_proprietaire)
        m_proprietaire->Abandonner(this);
    m_proprietaire = nullptr;
    m_nom.clear();
    m_commentaire.clear();
    m_champLocal.clear();
    m_date = QDateTime::currentDateTime();
    m_attributsInternes = 0;
    m_attributsExternes = 0;
    ViderDonnees();
}

void TNanoContent::ViderDonnees()
{
    ouvrirFlux(m_flux);
    m_flux.buffer().clear();
    // Clearing the bytes does not move the position, and the next piece has to start at 0.
    m_flux.seek(0);
}

void TNanoContent::Detacher()
{
    m_proprietaire = nullptr;
}

QString TNanoContent::Name() const
{
    if (m_nom == QLatin1String("-"))
        return QString();
    QString resultat = m_nom;
    resultat.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return resultat;
}

void TNanoContent::SetName(const QString &nom)
{
    for (const QChar c : nom) {
        if (c.unicode() < 32 || c == QLatin1Char('*') || c == QLatin1Char(':') || c == QLatin1Char('?'))
            throw EInvalidContent(QStringLiteral("Invalid Content name: ") + nom);
    }
    const QString stocke = nomStocke(nom);
    // An entry's name enters the list when the entry opens, so between two pieces even setting the
    // same name again raises.
    if (m_proprietaire) {
        if (stocke.trimmed().isEmpty())
            throw EInvalidContent(QStringLiteral("Content name can not be blank"));
        if (m_proprietaire->Contains(stocke))
            throw EInvalidContent(QStringLiteral("Content already in the Container"));
    }
    m_nom = stocke;
}

void TNanoContent::WriteToContainer(bool Ouvrir, bool Fermer)
{
    Q_UNUSED(Ouvrir) // the archive opens the entry when none is open for us
    if (m_proprietaire && m_proprietaire->Container()) {
        const bool sansNomAvecDonnees = Name().trimmed().isEmpty() && m_flux.size() > 0;
        if (!sansNomAvecDonnees) {
            ouvrirFlux(m_flux);
            m_flux.seek(0);
            m_proprietaire->WriteContent(this, Fermer);
        }
    }
    if (Fermer)
        Clear();
    else
        ViderDonnees();
}

// ---------------------------------------------------------------------------
// TNanoZip

struct TNanoZip::EtatDeflate
{
    z_stream flux{};
    // Set only once deflateInit2 has succeeded: deflateEnd must not run on a stream that was never
    // set up.
    bool initialise = false;
    ~EtatDeflate()
    {
        if (initialise)
            deflateEnd(&flux);
    }
};

TNanoZip::TNanoZip()
    : m_sortie(kTailleTampon)
{
}

TNanoZip::~TNanoZip()
{
    LibererDeflate();
    // The content may outlive the archive; without this its destructor would write through a
    // dangling owner.
    if (m_contenuOuvert)
        m_contenuOuvert->Detacher();
}

void TNanoZip::LibererDeflate()
{
    m_deflate.reset();
}

void TNanoZip::Abandonner(TNanoContent *contenu)
{
    if (m_contenuOuvert == contenu) {
        LibererDeflate();
        // With no content matching the open entry any more, WriteContent and SetContainer(nullptr)
        // both refuse from now on.
        m_contenuOuvert = nullptr;
        // m_entreeOuverte stays set: the local header holds zeros and the
        // archive must not be closed as if it were whole.
    }
    contenu->Detacher();
}

void TNanoZip::SetContainer(QBuffer *conteneur)
{
    if (conteneur == m_conteneur)
        return;

    if (conteneur) {
        if (m_conteneur)
            throw EInvalidContent(QStringLiteral("Contains Data"));
        ouvrirFlux(*conteneur);
        conteneur->buffer().clear();
        conteneur->seek(0);
        // Only what belongs to one archive is reset. Level, method, comment and extra field are
        // settings and carry over to the next archive.
        m_noms.clear();
        m_entrees.clear();
        m_nombre = 0;
        m_entreeOuverte = false;
        m_contenuOuvert = nullptr;
        m_remplissage = 0;
        m_conteneur = conteneur;
        return;
    }

    if (m_entreeOuverte)
        throw EInvalidContent(QStringLiteral("Content Contains Data"));

    // Read at closing time, so a field set after the entries were added still goes into all their
    // records. The directory and end record are assembled in memory first: a length that raises
    // leaves the container as it was and still attached.
    const QByteArray champ = m_champCentral;
    QByteArray repertoire;
    for (const Entree &e : m_entrees) {
        ajouter32(repertoire, kSignatureCentrale);
        ajouter16(repertoire, kVersionCreation);
        ajouter16(repertoire, kVersionNecessaire);
        ajouter16(repertoire, e.drapeaux);
        ajouter16(repertoire, e.methode);
        ajouter16(repertoire, e.heureDos);
        ajouter16(repertoire, e.dateDos);
        ajouter32(repertoire, e.crc);
        ajouter32(repertoire, e.tailleCompressee);
        ajouter32(repertoire, e.tailleNonCompressee);
        ajouter16(repertoire, longueur16(e.nom));
        ajouter16(repertoire, longueur16(champ));
        ajouter16(repertoire, longueur16(e.commentaire));
        ajouter16(repertoire, 0); // disk number start
        ajouter16(repertoire, e.attributsInternes);
        ajouter32(repertoire, e.attributsExternes);
        ajouter32(repertoire, e.position);
        repertoire.append(e.nom);
        repertoire.append(champ);
        repertoire.append(e.commentaire);
    }

    const QByteArray commentaire = m_commentaire.toUtf8();
    QByteArray fin;
    ajouter32(fin, kSignatureFin);
    ajouter16(fin, 0); // this disk
    ajouter16(fin, 0); // disk of the central directory
    ajouter16(fin, static_cast<quint16>(m_entrees.size()));
    ajouter16(fin, static_cast<quint16>(m_entrees.size()));
    ajouter32(fin, valeur32(static_cast<quint64>(repertoire.size())));
    // Nothing has been written since the last entry, so the current position is where the
    // directory is about to start. After a single entry with a 5-byte name, no extra field and 100
    // bytes of compressed data, that is 30 + 5 + 100 = 135.
    ajouter32(fin, valeur32(static_cast<quint64>(m_conteneur->pos())));
    ajouter16(fin, longueur16(commentaire));
    fin.append(commentaire);

    Ecrire(repertoire + fin);
    m_conteneur = nullptr;
}

bool TNanoZip::Contains(const QString &Nom) const
{
    return IndexOf(Nom) >= 0;
}

int TNanoZip::IndexOf(const QString &Nom) const
{
    const QString cle = nomStocke(Nom);
    // Binary search, valid because OuvrirEntree inserts in sorted order. The index is a rank among
    // the names, not the order of writing: after "b.xml" then "a.xml", IndexOf("b.xml") is 1.
    const auto it = std::lower_bound(m_noms.cbegin(), m_noms.cend(), cle);
    if (it == m_noms.cend() || *it != cle)
        return -1;
    return static_cast<int>(it - m_noms.cbegin());
}

void TNanoZip::Add(TNanoContent *Contenu)
{
    AddContent(Contenu, true, true);
}

void TNanoZip::AddContent(TNanoContent *Contenu, bool Ouvrir, bool Fermer)
{
    if (!Contenu)
        throw EInvalidContent(QStringLiteral("Content event must be assigned"));
    if (Contenu->Name().trimmed().isEmpty())
        throw EInvalidContent(QStringLiteral("Content name can not be blank"));
    // Without a container the content would be cleared with nothing written:
    // the caller would post an archive missing its document.
    if (!m_conteneur)
        throw EInvalidContainer(QStringLiteral("Container must be assigned"));
    // A further piece of the open entry. Its name is already in the list, so without this
    // exception the duplicate check would refuse the second piece.
    const bool continuation = m_entreeOuverte && m_contenuOuvert == Contenu;
    if (!continuation) {
        if (m_entreeOuverte)
            throw EInvalidContent(QStringLiteral("Content Contains Data"));
        if (Contains(Contenu->m_nom))
            throw EInvalidContent(QStringLiteral("Content already in the Container"));
    }
    if (Contenu->m_proprietaire && Contenu->m_proprietaire != this)
        Contenu->m_proprietaire->Abandonner(Contenu);
    Contenu->m_proprietaire = this;
    Contenu->WriteToContainer(Ouvrir, Fermer);
}

void TNanoZip::WriteContent(TNanoContent *Contenu, bool Fermer)
{
    if (!Contenu)
        throw EInvalidContent(QStringLiteral("Content must be assigned"));
    if (m_entreeOuverte && m_contenuOuvert != Contenu) {
        Contenu->Detacher();
        throw EInvalidContent(QStringLiteral("Content Contains Data"));
    }
    try {
        // The method is read here and fixed for the whole entry: Compresser goes by whether a
        // Deflate state exists, so a setting changed between two pieces takes effect with the next
        // entry.
        if (!m_entreeOuverte) {
            if (m_methode != TNanoCompressionMethod::cmStored && m_methode != TNanoCompressionMethod::cmDeflated)
                throw EInvalidCompressionMethod(QStringLiteral("Invalid Compression Compression Method"));
            OuvrirEntree(*Contenu);
        }
        // Read directly from the bytes, so the stream's position plays no part. 2.5 MiB go as
        // pieces of 1, 1 and 0.5 MiB; an entry that gets no data skips the loop and closes with
        // CRC 0.
        const QByteArray &donnees = Contenu->m_flux.buffer();
        for (qsizetype debut = 0; debut < donnees.size(); debut += kTailleTampon) {
            const qsizetype longueur = std::min(kTailleTampon, donnees.size() - debut);
            const char *morceau = donnees.constData() + debut;
            m_crc = crc32_z(m_crc, reinterpret_cast<const Bytef *>(morceau), static_cast<z_size_t>(longueur));
            m_lus += static_cast<quint64>(longueur);
            Compresser(morceau, longueur);
        }
        if (Fermer)
            FermerEntree();
    } catch (...) {
        // Part of the entry may be in the container: it can neither go on nor
        // be closed, and the archive refuses to close over it. The content
        // keeps its data and leaves the archive.
        if (m_entreeOuverte) {
            LibererDeflate();
            m_contenuOuvert = nullptr;
        }
        Contenu->Detacher();
        throw;
    }
}

void TNanoZip::OuvrirEntree(TNanoContent &contenu)
{
    if (m_nombre >= kMaxEntrees)
        throw EInvalidContainer(kTropGrand);

    // An empty entry is stored at level 0 whatever the setting.
    const int niveau = contenu.m_flux.size() == 0 ? 0 : static_cast<int>(m_niveau);

    Entree e;
    e.methode = static_cast<quint16>(m_methode);
    e.nom = contenu.m_nom.toUtf8();
    e.commentaire = contenu.m_commentaire.toUtf8();
    e.drapeaux = drapeauxNiveau(niveau);
    if (!estAscii(e.nom) || !estAscii(e.commentaire))
        e.drapeaux |= kDrapeauUtf8;
    dateDos(contenu.m_date, e.heureDos, e.dateDos);
    e.attributsInternes = contenu.m_attributsInternes;
    e.attributsExternes = contenu.m_attributsExternes;
    e.position = valeur32(static_cast<quint64>(m_conteneur->pos()));
    const QByteArray &champLocal = contenu.m_champLocal;

    QByteArray entete;
    entete.reserve(kTailleEnteteLocale + e.nom.size() + champLocal.size());
    ajouter32(entete, kSignatureLocale);
    ajouter16(entete, kVersionNecessaire);
    ajouter16(entete, e.drapeaux);
    ajouter16(entete, e.methode);
    ajouter16(entete, e.heureDos);
    ajouter16(entete, e.dateDos);
    ajouter32(entete, 0); // CRC-32, patched when the entry closes
    ajouter32(entete, 0); // compressed size
    ajouter32(entete, 0); // uncompressed size
    ajouter16(entete, longueur16(e.nom));
    ajouter16(entete, longueur16(champLocal));
    entete.append(e.nom);
    entete.append(champLocal);
    // Checked before anything is written, so a refused name leaves no trace.
    longueur16(e.commentaire);
    longueur16(m_champCentral);

    std::unique_ptr<EtatDeflate> deflateur;
    if (e.methode == static_cast<quint16>(TNanoCompressionMethod::cmDeflated)) {
        deflateur = std::make_unique<EtatDeflate>();
        // The negative window size asks for a raw Deflate stream with a 32 KB window; the zlib
        // header and checksum that 15 would add have no place in a ZIP entry. Done before the
        // header is written, so a failure here leaves the container untouched.
        if (deflateInit2(&deflateur->flux, niveau, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw EInternalError(QStringLiteral("Deflate Initialize Error"));
        deflateur->initialise = true;
    }

    Ecrire(entete);
    // The name goes in at its sorted place, which IndexOf relies on, and only once the header is
    // in the container.
    m_noms.insert(std::lower_bound(m_noms.begin(), m_noms.end(), contenu.m_nom), contenu.m_nom);
    m_entree = e;
    m_crc = crc32_z(0, nullptr, 0);
    m_lus = 0;
    m_ecrits = 0;
    m_remplissage = 0;
    m_deflate = std::move(deflateur);
    m_entreeOuverte = true;
    m_contenuOuvert = &contenu;
}

void TNanoZip::Compresser(const char *donnees, qint64 longueur)
{
    if (!m_deflate) {
        // Stored data is only gathered in the output buffer. With 1048000 bytes already there, a
        // piece of 1000 fills the last 576, the buffer is written out, and 424 go in on the next
        // round.
        while (longueur > 0) {
            const qsizetype n = std::min<qsizetype>(longueur, kTailleTampon - m_remplissage);
            std::memcpy(m_sortie.data() + m_remplissage, donnees, static_cast<size_t>(n));
            m_remplissage += n;
            donnees += n;
            longueur -= n;
            if (m_remplissage == kTailleTampon)
                ViderSortie();
        }
        return;
    }

    z_stream &z = m_deflate->flux;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(donnees));
    z.avail_in = static_cast<uInt>(longueur); // pieces never exceed 1 MiB
    // The buffer is emptied as soon as it is full, so deflate has room on each call. Input taken
    // in may stay inside zlib without giving output yet; Terminer draws the rest out.
    while (z.avail_in > 0) {
        z.next_out = reinterpret_cast<Bytef *>(m_sortie.data() + m_remplissage);
        z.avail_out = static_cast<uInt>(kTailleTampon - m_remplissage);
        const int resultat = deflate(&z, Z_NO_FLUSH);
        m_remplissage = kTailleTampon - z.avail_out;
        if (resultat != Z_OK && resultat != Z_BUF_ERROR)
            throw EInvalidStream(QStringLiteral("Error in Deflate"));
        if (m_remplissage == kTailleTampon)
            ViderSortie();
    }
}

void TNanoZip::Terminer()
{
    if (!m_deflate)
        return;
    z_stream &z = m_deflate->flux;
    z.next_in = nullptr;
    z.avail_in = 0;
    // Z_FINISH is repeated until zlib reports the end. Z_OK with no room left means more output is
    // waiting, so the full buffer is emptied at the top of the next round. What the last round
    // leaves is written by FermerEntree.
    for (;;) {
        if (m_remplissage == kTailleTampon)
            ViderSortie();
        z.next_out = reinterpret_cast<Bytef *>(m_sortie.data() + m_remplissage);
        z.avail_out = static_cast<uInt>(kTailleTampon - m_remplissage);
        const int resultat = deflate(&z, Z_FINISH);
        m_remplissage = kTailleTampon - z.avail_out;
        if (resultat == Z_STREAM_END)
            break;
        // Anything but "more room needed" would loop for ever.
        if (resultat != Z_OK || z.avail_out != 0)
            throw EInvalidStream(QStringLiteral("Error in Deflate"));
    }
    LibererDeflate();
}

void TNanoZip::ViderSortie()
{
    if (m_remplissage == 0)
        return;
    const qint64 ecrits = m_conteneur->write(m_sortie.data(), m_remplissage);
    if (ecrits != m_remplissage)
        throw EInvalidStream(QStringLiteral("Unable to Write to stream"));
    // Counts entry data only. Ecrire, used for headers and the directory, leaves the total alone,
    // so it is the compressed size the headers need.
    m_ecrits += static_cast<quint64>(m_remplissage);
    m_remplissage = 0;
}

void TNanoZip::Ecrire(const QByteArray &octets)
{
    if (m_conteneur->write(octets) != octets.size())
        throw EInvalidStream(QStringLiteral("Unable to Write to stream"));
}

void TNanoZip::FermerEntree()
{
    // The order matters: Terminer produces the last bytes and ViderSortie counts them, so m_ecrits
    // is final only after both.
    Terminer();
    ViderSortie();

    m_entree.crc = static_cast<quint32>(m_crc);
    m_entree.tailleCompressee = valeur32(m_ecrits);
    m_entree.tailleNonCompressee = valeur32(m_lus);

    QByteArray valeurs;
    ajouter32(valeurs, m_entree.crc);
    ajouter32(valeurs, m_entree.tailleCompressee);
    ajouter32(valeurs, m_entree.tailleNonCompressee);
    // The way back after patching: the next header, or the directory, goes where the data ended.
    // An entry at position 100 has bytes 114 to 125 rewritten.
    const qint64 fin = m_conteneur->pos();
    if (!m_conteneur->seek(m_entree.position + kPositionCrc))
        throw EInvalidStream(QStringLiteral("Unable to Write to stream"));
    Ecrire(valeurs);
    if (!m_conteneur->seek(fin))
        throw EInvalidStream(QStringLiteral("Unable to Write to stream"));

    // Comes last, so that the directory lists only entries whose header is complete; a throw above
    // leaves the entry open and the archive unable to close.
    m_entrees.push_back(m_entree);
    ++m_nombre;
    m_entreeOuverte = false;
    m_contenuOuvert = nullptr;
}

// ---------------------------------------------------------------------------

QByteArray CreerArchiveZip(const QString &Nom, const QByteArray &Donnees)
{
    QBuffer flux;
    TNanoZip zip;
    zip.SetContainer(&flux);
    {
        TNanoContent contenu;
        contenu.SetName(Nom);
        // The entry reads the data where it stands: a declaration is many
        // megabytes, and writing it into the stream would copy it once more.
        QBuffer &donnees = contenu.Stream();
        // QBuffer refuses setData while it is open.
        donnees.close();
        donnees.setData(Donnees);
        donnees.open(QIODevice::ReadWrite);
        // The content clears its own buffer afterwards; Donnees shares its bytes but stays whole
        // for the caller.
        zip.Add(&contenu);
    }
    zip.SetContainer(nullptr);
    return flux.data();
}

bool EnregistrerArchiveZip(const QString &Chemin, const QByteArray &Archive)
{
    return EcrireFichierEntier(Chemin, Archive);
}

} // namespace ondi
