/*
 * Keeps the numbered start-up steps and runs them, moves files out of the program folder, and
 * writes the built-in French section of the language file. Ajouter keeps the list sorted, and
 * Executer takes the first step not yet run until the limit is passed, a step halts the start or
 * none is left. The two file functions use only the paths given to them. They report trouble
 * differently: a failed copy is logged and returns false, while an unusable language file throws
 * EAdminRights.
 */
#include "shell/startup.h"

#include "foundation/files.h"
#include "foundation/ini_file.h"
#include "foundation/texts.h"
#include "history/playlist_columns.h"
#include "shell/finalization.h"
#include "shell/language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <exception>

Q_LOGGING_CATEGORY(lcDemarrage, "ondivelkaster.startup", QtInfoMsg)

namespace ondi {

// --- The registry -----------------------------------------------------------------------------

void TRegistreDemarrage::Ajouter(int numero, const QString &nom, std::function<void()> executer)
{
    // After every step of the same or a lower number: the order within a
    // number is the order of registration.
    const auto position = std::upper_bound(m_etapes.begin(), m_etapes.end(), numero,
                                           [](int n, const TEtapeDemarrage &etape) { return n < etape.numero; });
    // With steps 22, 29 and 31 present, a new 29 goes between 29 and 31.
    m_etapes.insert(position, TEtapeDemarrage{numero, nom, std::move(executer), false});
}

// What has run is remembered in each step, so a second call with a higher limit carries on where
// the first stopped.
bool TRegistreDemarrage::Executer(int dernier)
{
    for (;;) {
        // Tested before the search, so a halt asked for by the very last step still returns false.
        if (m_interrompu)
            return false;
        // Searched again each time: the step just run may have added some.
        const auto suivante = std::find_if(m_etapes.begin(), m_etapes.end(),
                                           [](const TEtapeDemarrage &etape) { return !etape.executee; });
        if (suivante == m_etapes.end() || suivante->numero > dernier)
            return true;
        // Marked before it runs: a step that throws, or that calls Executer itself, is not picked
        // a second time. The iterator also cannot be used once the step has run, since the step
        // may have added others.
        suivante->executee = true;
        m_etapeEnCours = suivante->numero;
        // A copy: the step may add steps, which moves the vector.
        const QString nom = suivante->nom;
        const std::function<void()> executer = suivante->executer;
        // Both ends are included: an exception from step 29 or 43 is caught below, one from 28 or
        // 44 goes to the caller.
        const bool gardee = m_etapeEnCours >= kPremiereEtapeGardee && m_etapeEnCours <= kDerniereEtapeGardee;
        if (!gardee) {
            if (executer)
                executer();
            // An unguarded step without a function counts as run, like the others.
            continue;
        }
        try {
            if (executer)
                executer();
        } catch (const std::exception &e) {
            qCWarning(lcDemarrage).noquote() << "start-up step" << m_etapeEnCours << nom << "failed:" << e.what();
            m_echecs << nom;
        } catch (...) {
            qCWarning(lcDemarrage).noquote() << "start-up step" << m_etapeEnCours << nom << "failed";
            m_echecs << nom;
        }
    }
}

void TRegistreDemarrage::Vider()
{
    // The marks of what has run go with the steps, so steps added afterwards start afresh, with no
    // failure or halt left over.
    m_etapes.clear();
    m_echecs.clear();
    m_etapeEnCours = 0;
    m_interrompu = false;
}

TRegistreDemarrage &RegistreDemarrage()
{
    // Built at the first call, so steps can be added from wherever the start begins, and every
    // caller gets the same registry.
    static TRegistreDemarrage registre;
    return registre;
}

// --- Files of the program folder ------------------------------------------------------------

bool DeplacerVersDossierDonnees(const QString &fichier, const QString &dossierDonnees)
{
    const QFileInfo source(fichier);
    if (!source.isFile())
        return false;
    const QString cible = QDir(dossierDonnees).filePath(source.fileName());
    // A read-only file would survive its deletion and block the copy's use.
    QFile::setPermissions(fichier, QFile::permissions(fichier) | QFileDevice::WriteOwner);
    if (QFileInfo::exists(cible)) {
        // The file already in the data folder wins: its content is not touched, it only becomes
        // writable for its owner.
        QFile::setPermissions(cible, QFile::permissions(cible) | QFileDevice::WriteOwner);
        return false;
    }
    if (!QFile::copy(fichier, cible)) {
        qCWarning(lcDemarrage).noquote() << "cannot move" << fichier << "to the data folder";
        return false;
    }
    // The data folder's files are the user's alone, whatever the source allowed.
    QFile::setPermissions(cible, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Comes after the copy has succeeded, so a failure at any earlier point leaves the source in
    // place.
    SupprimerFichier(fichier);
    if (QFileInfo::exists(fichier))
        qCWarning(lcDemarrage).noquote() << "moved" << fichier << "but cannot delete it from the program folder";
    return true;
}

// --- The language file ----------------------------------------------------------------------

QStringList PreparerFichierLangue(const QString &cheminLangue)
{
    const QString francais = QStringLiteral("Français");
    TFichierIni ini(cheminLangue);
    // Tested before the section is looked for, so that a file that cannot be read is not taken for
    // one without the section.
    if (!ini.lisible())
        throw EAdminRights(cheminLangue);
    // A section already there is left as it is, even if some of its keys are missing.
    if (!ini.SectionExiste(francais)) {
        ini.EcrireChaine(francais, QStringLiteral("DATE1"), QLatin1String(detail::kFormatDateCourtFrancais));
        ini.EcrireChaine(francais, QStringLiteral("DATE2"), QLatin1String(detail::kFormatDateLongFrancais));
        for (int numero = 1; numero <= kNombreTextesLangue; ++numero)
            ini.EcrireChaine(francais, QStringLiteral("STRING%1").arg(numero), TexteFrancais(numero));
        // The loop above wrote 1 to kNombreTextesLangue without a gap; this one adds only the
        // numbers beyond it, so no text is written twice.
        for (const int numero : NumerosTextesFrancais())
            if (numero > kNombreTextesLangue)
                ini.EcrireChaine(francais, QStringLiteral("STRING%1").arg(numero), TexteFrancais(numero));
        const QList<TGenre> &genres = GenresDefaut();
        // Keys count from 1 and the list from 0: the first genre is GENRE1.
        for (int i = 0; i < genres.size(); ++i)
            ini.EcrireChaine(francais, QStringLiteral("GENRE%1").arg(i + 1), genres.at(i).Libelle);
        const QList<TGenre> &supports = SupportsDefaut();
        for (int i = 0; i < supports.size(); ++i)
            ini.EcrireChaine(francais, QStringLiteral("SUPPORT%1").arg(i + 1), supports.at(i).Libelle);
        if (!ini.Enregistrer())
            throw EAdminRights(cheminLangue);
    }
    // Read after the block above, so that a section just written is in the list too.
    QStringList sections = ini.Sections();
    sections.sort(Qt::CaseInsensitive);
    return sections;
}

} // namespace ondi
