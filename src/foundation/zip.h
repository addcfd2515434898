// The ZIP writer: every document the program posts to a web script or hands
// to the user travels alone inside an archive written by TNanoZip into a
// memory buffer (its container), one entry per TNanoContent.
//
// Typical use (what every caller does):
//   QBuffer flux;
//   TNanoZip zip;
//   zip.SetContainer(&flux);
//   TNanoContent contenu;
//   contenu.SetName(QStringLiteral("onair.xml"));
//   contenu.Stream().write(document);
//   zip.Add(&contenu);
//   zip.SetContainer(nullptr);   // closes the archive
//   ... flux.data() is the archive
// or simply CreerArchiveZip("onair.xml", document).
//
// Layout: local header (CRC and sizes patched in place once the data is
// complete, never a data descriptor), raw Deflate or stored data, then the
// central directory and the end record when the container is detached. No
// ZIP64: an archive that would not fit the classic format raises instead of
// being written wrong.
//
// Every failure raises one of the exception classes below; nothing is
// reported through a result.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <stdexcept>
#include <vector>

namespace ondi {

class ENanoZip : public std::runtime_error
{
public:
    explicit ENanoZip(const QString &message);
    QString Message() const { return QString::fromUtf8(what()); }
};

class EInvalidContent final : public ENanoZip
{
    using ENanoZip::ENanoZip;
};
class EInvalidContainer final : public ENanoZip
{
    using ENanoZip::ENanoZip;
};
class EInvalidCompressionMethod final : public ENanoZip
{
    using ENanoZip::ENanoZip;
};
class EInvalidStream final : public ENanoZip
{
    using ENanoZip::ENanoZip;
};
class EInternalError final : public ENanoZip
{
    using ENanoZip::ENanoZip;
};

// The ordinal is handed to Deflate as its level as it is: clDefault is level 0
// (no compression) and clNone level 9. The names are kept for the settings
// and callers that already use them.
enum class TNanoCompressionLevel : int {
    clDefault = 0,
    clFastest,
    clFaster,
    clFast,
    clFastish,
    clNormal,
    clTight,
    clTighter,
    clTightest,
    clNone,
};

// The method numbers of the ZIP format; only cmStored and cmDeflated can be
// written.
enum class TNanoCompressionMethod : int {
    cmStored = 0,
    cmShrunk,
    cmReduced1,
    cmReduced2,
    cmReduced3,
    cmReduced4,
    cmImploded,
    cmTokenized,
    cmDeflated,
    cmPkWareCustom,
    cmDeflated64,
};

class TNanoZip;

// One entry's name, data and attributes. After a complete write the content
// is cleared and can be reused for the next entry.
class TNanoContent final
{
    Q_DISABLE_COPY_MOVE(TNanoContent)

public:
    TNanoContent();
    // A content still attached to an archive (an entry left open) writes
    // itself first, which completes that entry.
    ~TNanoContent();

    // No owner, empty name, comment and extra field, date now, attributes 0,
    // no data.
    void Clear();

    // Read with "\" as folder separator; the stored name "-" reads as empty.
    QString Name() const;
    // Raises EInvalidContent on a control character, "*", ":" or "?"; "\" is
    // stored as "/". While the content belongs to an archive, a blank name or
    // a name already in it raises as well.
    void SetName(const QString &nom);

    // The entry's data, open for reading and writing. Owned by the content.
    QBuffer &Stream() { return m_flux; }

    // The entry's modification moment (local time; DOS format in the archive,
    // which holds 1980 to 2107: moments outside are written as its bounds).
    QDateTime Date() const { return m_date; }
    void SetDate(const QDateTime &date) { m_date = date; }

    quint16 InternalAttributes() const { return m_attributsInternes; }
    void SetInternalAttributes(quint16 valeur) { m_attributsInternes = valeur; }
    quint32 ExternalAttributes() const { return m_attributsExternes; }
    void SetExternalAttributes(quint32 valeur) { m_attributsExternes = valeur; }

    // Goes into the central record (UTF-8).
    QString Comment() const { return m_commentaire; }
    void SetComment(const QString &texte) { m_commentaire = texte; }
    // Raw bytes of the local header's extra field.
    QByteArray LocalExtraField() const { return m_champLocal; }
    void SetLocalExtraField(const QByteArray &octets) { m_champLocal = octets; }

    // The archive this content is being added to, or nullptr.
    TNanoZip *Owner() const { return m_proprietaire; }

    // Writes the data (from its start) into the owner's container: Ouvrir
    // starts the entry, Fermer completes it. Afterwards, with Fermer the
    // content is cleared, otherwise only its data is emptied so the next
    // piece can be loaded.
    void WriteToContainer(bool Ouvrir, bool Fermer);

private:
    friend class TNanoZip;
    void ViderDonnees();
    // Leaves the owner without touching the archive's state.
    void Detacher();

    QString m_nom; // with "/" separators
    QBuffer m_flux;
    QDateTime m_date;
    quint16 m_attributsInternes = 0;
    quint32 m_attributsExternes = 0;
    QString m_commentaire;
    QByteArray m_champLocal;
    TNanoZip *m_proprietaire = nullptr;
};

class TNanoZip final
{
    Q_DISABLE_COPY_MOVE(TNanoZip)

public:
    TNanoZip();
    // Writes nothing: the archive must have been closed by detaching the
    // container. A content left with an entry open here is released.
    ~TNanoZip();

    TNanoCompressionLevel CompressionLevel() const { return m_niveau; }
    void SetCompressionLevel(TNanoCompressionLevel niveau) { m_niveau = niveau; }
    TNanoCompressionMethod CompressionMethod() const { return m_methode; }
    void SetCompressionMethod(TNanoCompressionMethod methode) { m_methode = methode; }
    // The archive comment (UTF-8, end record).
    QString Comment() const { return m_commentaire; }
    void SetComment(const QString &texte) { m_commentaire = texte; }
    // Raw bytes of the extra field of every central record.
    QByteArray ExtraField() const { return m_champCentral; }
    void SetExtraField(const QByteArray &octets) { m_champCentral = octets; }
    static QString Version() { return QStringLiteral("1.50"); }

    // The buffer the archive is written to (not owned), or nullptr.
    QBuffer *Container() const { return m_conteneur; }
    // A buffer starts a new archive in it (it is opened when closed, and
    // emptied); one while another is attached raises EInvalidContent
    // "Contains Data"; the same one again changes nothing. nullptr closes the
    // archive: the central directory and the end record are written at the
    // buffer's position and the buffer is detached, left open for the caller.
    // Closing while an entry is open raises "Content Contains Data".
    void SetContainer(QBuffer *conteneur);

    // Names are compared as stored ("\" and "/" alike), case-sensitive.
    bool Contains(const QString &Nom) const;
    // Index in the sorted list of the names written, -1 when absent.
    int IndexOf(const QString &Nom) const;
    // The entries completed in the current (or last) archive.
    int Count() const { return m_nombre; }

    // AddContent(Contenu, true, true): one complete entry.
    void Add(TNanoContent *Contenu);
    // Writes the content's data into the archive: Ouvrir starts an entry,
    // Fermer completes it. An entry is always started when none is open for
    // this content, and never started twice for it, so the local header and
    // the Deflate stream cannot be broken by an unusual sequence.
    void AddContent(TNanoContent *Contenu, bool Ouvrir, bool Fermer);

private:
    friend class TNanoContent;

    struct Entree
    {
        quint16 drapeaux = 0;
        quint16 methode = 0;
        quint16 heureDos = 0;
        quint16 dateDos = 0;
        quint32 crc = 0;
        quint32 tailleCompressee = 0;
        quint32 tailleNonCompressee = 0;
        quint16 attributsInternes = 0;
        quint32 attributsExternes = 0;
        quint32 position = 0;
        QByteArray nom;
        QByteArray commentaire;
    };

    void WriteContent(TNanoContent *Contenu, bool Fermer);
    void OuvrirEntree(TNanoContent &contenu);
    void FermerEntree();
    void Compresser(const char *donnees, qint64 longueur);
    void Terminer();
    void ViderSortie();
    void Ecrire(const QByteArray &octets);
    void LibererDeflate();
    // A content that goes away (or is cleared) with its entry open: the
    // archive can no longer be completed, and says so when closed.
    void Abandonner(TNanoContent *contenu);

    TNanoCompressionLevel m_niveau = TNanoCompressionLevel::clTightest;
    TNanoCompressionMethod m_methode = TNanoCompressionMethod::cmDeflated;
    QString m_commentaire;
    QByteArray m_champCentral;
    QBuffer *m_conteneur = nullptr;

    QStringList m_noms; // sorted
    int m_nombre = 0;
    std::vector<Entree> m_entrees;

    // The entry being written.
    bool m_entreeOuverte = false;
    TNanoContent *m_contenuOuvert = nullptr;
    Entree m_entree;
    quint64 m_crc = 0;
    quint64 m_lus = 0;
    quint64 m_ecrits = 0;
    struct EtatDeflate;
    std::unique_ptr<EtatDeflate> m_deflate;
    std::vector<char> m_sortie;
    qsizetype m_remplissage = 0;
};

// The one-document archive every caller builds: the entry Nom holding
// Donnees, deflated at the default level, dated now. Raises as TNanoZip does.
QByteArray CreerArchiveZip(const QString &Nom, const QByteArray &Donnees);

// Writes an archive to a file through a temporary file renamed at the end, so
// a failure never leaves a truncated archive behind. False on failure.
bool EnregistrerArchiveZip(const QString &Chemin, const QByteArray &Archive);

} // namespace ondi
