/*
 * Turns one section of the language file into the texts, date patterns, labels and credit that the
 * program shows. AppliquerLangue drives it: it settles the name, stores it in the settings, reads
 * the whole section into a TSectionLangue, then fills the global tables and finally has the
 * registered pages refreshed. The credit and the applied name live in function statics that it
 * alone writes and the getters read. The shipped languages come from a compiled-in resource that
 * can be written out as the language file.
 */
#include "shell/language.h"

#include "foundation/encodings.h"
#include "foundation/ini_file.h"
#include "foundation/platform/resources.h"
#include "foundation/platform/program.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "history/playlist_columns.h"
#include "shell/settings.h"

#include <QFile>
#include <QSaveFile>

namespace ondi {

namespace {

bool garderBarres(const QString &cle)
{
    return cle.compare(QLatin1String("STRING294"), Qt::CaseInsensitive) == 0
        || cle.compare(QLatin1String("STRING500"), Qt::CaseInsensitive) == 0
        || cle.compare(QLatin1String("STRING598"), Qt::CaseInsensitive) == 0;
}

// Keys count from 1 and the list from 0, so GENRE1 gives index 0. The result has exactly one entry
// per built-in label, each falling back on its own.
QStringList libelles(const TValeursSection &valeurs, const char *prefixe, const QList<TGenre> &integres)
{
    QStringList resultat;
    for (qsizetype i = 0; i < integres.size(); ++i) {
        const QString valeur = valeurs.Valeur(QLatin1String(prefixe) + QString::number(i + 1));
        resultat << (valeur.trimmed().isEmpty() ? integres.at(i).Libelle : valeur);
    }
    return resultat;
}

// Labels are paired with entries by position and only Libelle is overwritten; the shorter list
// ends the loop.
void appliquerLibelles(QList<TGenre> &table, const QStringList &libelles)
{
    for (qsizetype i = 0; i < table.size() && i < libelles.size(); ++i)
        table[i].Libelle = libelles.at(i);
}

TCreditTraduction &credit()
{
    static TCreditTraduction c;
    return c;
}

} // namespace

TValeursSection::TValeursSection(const TFichierIni &ini, const QString &section)
{
    for (const auto &[cle, valeur] : ini.LireSection(section)) {
        const QString repliee = cle.toCaseFolded();
        // insert would replace the earlier value, so this test is what lets the first of two
        // same-named keys win.
        if (!m_valeurs.contains(repliee))
            m_valeurs.insert(repliee, valeur);
    }
}

QString TValeursSection::Valeur(const QString &cle) const
{
    return m_valeurs.value(cle.toCaseFolded());
}

QString LireTraduction(const TValeursSection &valeurs, const QString &cle)
{
    QString valeur = valeurs.Valeur(cle);
    // "|" is a line break: "\n" here, which labels, boxes and files take
    // as one (the file's own carriage return would show as nothing).
    if (!garderBarres(cle))
        valeur.replace(u'|', u'\n');
    // A missing key can't be told from a blank one in this result; callers that need to know ask
    // Valeur first.
    return valeur.isEmpty() ? QStringLiteral(" ") : valeur;
}

TSectionLangue LireSectionLangue(const TFichierIni &ini, const QString &section)
{
    const TValeursSection valeurs(ini, section);
    TSectionLangue s;
    s.Supports = libelles(valeurs, "SUPPORT", SupportsDefaut());
    s.Genres = libelles(valeurs, "GENRE", GenresDefaut());
    s.FormatDateCourt = LireTraduction(valeurs, QStringLiteral("DATE1"));
    s.FormatDateLong = LireTraduction(valeurs, QStringLiteral("DATE2"));
    s.Textes.reserve(kNombreTextesLangue);
    for (int numero = 1; numero <= kNombreTextesLangue; ++numero)
        s.Textes << LireTraduction(valeurs, QStringLiteral("STRING%1").arg(numero));
    for (const int numero : NumerosTextesFrancais()) {
        const QString cle = QStringLiteral("STRING%1").arg(numero);
        // The raw value is tested because LireTraduction turns a missing key into a blank, which
        // would then replace the built-in French text.
        if (numero > kNombreTextesLangue && !valeurs.Valeur(cle).isEmpty())
            s.TextesPropres.insert(numero, LireTraduction(valeurs, cle));
    }
    s.TraduitPar = valeurs.Valeur(QStringLiteral("TRANSLATION_NAME"));
    s.TraduitParMail = valeurs.Valeur(QStringLiteral("TRANSLATION_MAIL"));
    return s;
}

// A blank text gives two blanks, since both are added after trimming.
QString EntourerBlancs(const QString &texte)
{
    return u' ' + texte.trimmed() + u' ';
}

QString ChoisirLangue(const QStringList &listeLangues, const QString &langue)
{
    return listeLangues.contains(langue, Qt::CaseInsensitive) ? langue : QString::fromUtf8(kLangueIntegree);
}

TCreditTraduction CreditTraduction(const QString &nom, const QString &mail)
{
    TCreditTraduction c;
    c.Bulle = mail;
    c.Libelle = nom.isEmpty() ? mail : nom;
    c.Visible = !c.Libelle.isEmpty();
    return c;
}

// The reference is to the shared credit, so its content changes when another language is applied.
const TCreditTraduction &CreditLangue()
{
    return credit();
}

static QString &langueAppliquee()
{
    static QString langue = QString::fromUtf8(kLangueIntegree);
    return langue;
}

QString LangueAppliquee()
{
    return langueAppliquee();
}

QString RessourceLangue()
{
    QFile ressource(QStringLiteral(":/RCDATA/Traduction"));
    if (!ressource.open(QIODevice::ReadOnly))
        throw ErreurRessource("resource not found: RCDATA/Traduction");
    return QString::fromUtf8(ressource.readAll());
}

void InstallerRessourceLangue(const QString &cheminLangue)
{
    const QByteArray octets = VersAnsi(RessourceLangue());
    QSaveFile fichier(cheminLangue);
    // The tests run in order, so commit replaces the existing file only after every byte is
    // written; a failure before that leaves it untouched.
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(octets) != octets.size() || !fichier.commit())
        throw ErreurRessource("cannot write the file: " + cheminLangue.toStdString());
}

QString AppliquerLangue(const QString &cheminLangue, const QStringList &listeLangues, const QString &langue)
{
    const QString choisie = ChoisirLangue(listeLangues, langue);
    EcrireFichierParametres(QString::fromUtf8(kSectionGeneral), QStringLiteral("Langue"), choisie);

    const TSectionLangue section = LireSectionLangue(TFichierIni(cheminLangue), choisie);
    // Texts above kNombreTextesLangue that the section lacks are not set below; without this reset
    // they would keep the previous language's words.
    RetablirTextesFrancais();
    DefinirFormatsDate(section.FormatDateCourt, section.FormatDateLong);
    for (int numero = 1; numero <= kNombreTextesLangue; ++numero)
        DefinirTexte(numero, section.Textes.at(numero - 1));
    for (auto it = section.TextesPropres.cbegin(); it != section.TextesPropres.cend(); ++it)
        DefinirTexte(it.key(), it.value());
    appliquerLibelles(Genres(), section.Genres);
    appliquerLibelles(Supports(), section.Supports);
    // Composed texts are rebuilt after the texts and labels are in place, and the pages refresh
    // last so that they read the complete new state.
    ActualiserTextesComposes();
    credit() = CreditTraduction(section.TraduitPar, section.TraduitParMail);
    langueAppliquee() = choisie;

    RegistreTraduction().Actualiser();
    return choisie;
}

} // namespace ondi
