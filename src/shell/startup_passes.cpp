/*
 * Brings the data of an open database up to date at the start, carries older source keys over to
 * list items, shows a notice once, and sets the order in which the lists load. One-time work
 * leaves its mark only after it is done: the pass key is written after its updates, the notice key
 * after the notice, and the older keys are deleted after the save. Work cut short by an error is
 * therefore tried again. Saving, showing and loading go through functions given by the caller.
 */
#include "shell/startup_passes.h"

#include "advertising/ad_model.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/texts.h"
#include "history/history_recording.h"
#include "titling/sources.h"

#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcTraitementsDemarrage, "ondivelkaster.startup.passes", QtInfoMsg)

namespace ondi {

namespace {

// The first `longueur` characters of texte, a character being a code point
// (a surrogate pair is one), as SQLite's length() counts them.
QString premiersCaracteres(const QString &texte, int longueur)
{
    // Position counts UTF-16 units while n counts characters. For "a", a surrogate pair and "b"
    // with longueur 2, position goes 0, 1, 3, so the pair is kept whole. A surrogate without its
    // partner counts as one character.
    qsizetype position = 0;
    for (int n = 0; n < longueur && position < texte.size(); ++n)
        position += (texte.at(position).isHighSurrogate() && position + 1 < texte.size()
                     && texte.at(position + 1).isLowSurrogate())
            ? 2
            : 1;
    return texte.left(position);
}

void couperTitresLongs()
{
    // The rows are gathered first and the query goes out of scope before the updates, so the table
    // is not changed while it is still being read.
    QList<QPair<qint64, QString>> longs;
    {
        Requete requete(
            QStringLiteral("SELECT `id`, `titre` FROM `diffusion_playlist_titres` WHERE length(`titre`) > ?"));
        // Parameters are numbered from 1, the columns read below from 0.
        requete.lier(1, kLongueurMaxTitre);
        while (requete.suivante())
            longs.append({requete.entier(0), requete.texte(1)});
    }
    // A title of 300 characters comes out with 255 and no longer matches the query, so a later
    // start leaves it alone.
    for (const auto &[id, titre] : std::as_const(longs))
        Executer(QStringLiteral("UPDATE `diffusion_playlist_titres` SET `titre` = ? WHERE `id` = ?"),
                 {premiersCaracteres(titre, kLongueurMaxTitre), QVariant(id)});
}

const QString kCleTraitee = QStringLiteral("Playlist traitée");

void completerTitresUneFois()
{
    // A missing key reads as false, so a database that never had it gets the pass.
    if (LireConfigurationBooleen(kCleTraitee, false))
        return;
    Executer(QStringLiteral("UPDATE `diffusion_playlist_titres` SET `genre` = 'CHT' WHERE `genre` = ''"));
    Executer(QStringLiteral("UPDATE `diffusion_playlist_titres` SET `support` = 'F' WHERE `support` = ''"));
    Executer(QStringLiteral("UPDATE `diffusion_playlist_titres` SET `rondelle` = 1 WHERE `rondelle` = 0"));
    // Written last: an update that throws leaves the key as it was.
    EcrireConfigurationBooleen(kCleTraitee, true);
}

} // namespace

bool ExecuterTraitementsDemarrage()
{
    // Opened before the first pass so that all three are stored together. Only the cutting of
    // titles has its errors caught; an exception from the two later passes leaves the function
    // before valider is reached.
    Transaction transaction;
    // A title that cannot be cut leaves the others as they are; the passes
    // after it still run.
    try {
        couperTitresLongs();
    } catch (const std::exception &e) {
        qCWarning(lcTraitementsDemarrage).noquote() << "long titles not cut:" << e.what();
    }
    completerTitresUneFois();
    RenumeroterHistorique(ConnexionBDD()->handle);
    if (transaction.valider())
        return true;
    qCWarning(lcTraitementsDemarrage) << "the start-up passes were not stored; they run again at the next start";
    return false;
}

// --- The older keys ------------------------------------------------------------------------

bool MigrerAnciennesSources(QList<TTitreSource> &sources, const std::function<bool()> &enregistrer)
{
    sources.clear();
    // Matched below with the number given to each key: 1 "Source", 2 "Shoutcast", 3 "IceCast", 4
    // "PHP/TXT". With 2 and an empty "Shoutcast" key, no source is marked as the default.
    const int bouton = LireConfigurationEntier(QStringLiteral("Bouton"), 1);
    const QString tagDefaut = QStringLiteral("Current Song:");
    const auto ajouter = [&](const QString &cle, int type, int numeroBouton, int delai) -> TTitreSource * {
        const QString lien = LireConfiguration(cle).trimmed();
        if (lien.isEmpty())
            return nullptr;
        TTitreSource source;
        source.Id = -1;
        source.Defaut = bouton == numeroBouton;
        source.TypeSource = type;
        source.Lien = lien;
        source.Montage = QStringLiteral("/");
        source.Offset = 1;
        source.Tag = tagDefaut;
        source.Duree = delai;
        sources.append(source);
        // The pointer holds only until the list next grows, so the caller must use it before
        // adding another source.
        return &sources.last();
    };
    ajouter(QStringLiteral("Source"), kSourceFichierLocal, 1, 1);
    ajouter(QStringLiteral("PHP/TXT"), kSourceFichierDistant, 4, 10);
    ajouter(QStringLiteral("Shoutcast"), kSourceShoutcast, 2, 10);
    // Added last, so nothing is appended while its pointer is in use. These settings replace the
    // common values given by ajouter.
    if (TTitreSource *icecast = ajouter(QStringLiteral("IceCast"), kSourceIcecast, 3, 10)) {
        icecast->Montage = LireConfiguration(QStringLiteral("IceCast_montage")).trimmed();
        // A missing, zero or negative offset becomes 1; 3 stays 3.
        icecast->Offset = std::max(LireConfigurationEntier(QStringLiteral("IceCast offset"), 0), 1);
        icecast->Tag = LireConfiguration(QStringLiteral("IceCast_tag"), tagDefaut).trimmed();
    }
    bool migrees = false;
    // The keys go only once their sources are stored: a failed save keeps
    // them for the next start to try again.
    if (!sources.isEmpty() && enregistrer()) {
        // Both spellings, "IceCast" and "Icecast", are removed, though only the first is read
        // above.
        for (const char *cle : {"Source", "PHP/TXT", "Shoutcast", "IceCast", "Icecast", "IceCast_montage",
                                "IceCast offset", "IceCast_tag", "Bouton"})
            SupprimerConfiguration(QString::fromUtf8(cle));
        migrees = true;
    }
    sources.clear();
    return migrees;
}

bool AvertirMiseAJourScript(const QString &cleUpdate, const QString &url, int numero,
                            const std::function<void(const QString &)> &avertir)
{
    // Any value other than 2, or no value, still lets the notice through.
    if (LireConfigurationEntier(cleUpdate, 0) == 2)
        return false;
    const QString adresse = url.trimmed();
    const bool montre = !adresse.isEmpty();
    if (montre && avertir)
        avertir(Texte(numero) + QStringLiteral("\n\n") + adresse);
    // Comes after the notice, so an exception from avertir leaves it to be shown again. An empty
    // address also closes the matter: one filled in later brings no notice.
    EcrireConfigurationEntier(cleUpdate, 2);
    return montre;
}

// --- The lists -------------------------------------------------------------------------------

void NettoyerPublicites(qint64 maintenant, int jours)
{
    Executer(QStringLiteral("UPDATE `pub_campagnes` SET `id_annonceur` = 0 "
                            "WHERE `id_annonceur` NOT IN (SELECT `id` FROM `pub_annonceurs`)"));
    // Both comparisons are strict: a row dated exactly maintenant, or exactly at the horizon, is
    // kept. Rows with another listener count are not touched.
    Executer(QStringLiteral("DELETE FROM `pub_diffusions` WHERE `auditeurs` = -2 AND (`date` < ? OR `date` > ?)"),
             {QVariant(maintenant), QVariant(HorizonPublicites(maintenant, jours))});
}

void ChargerListesDemarrage(const TChargementListes &c)
{
    const auto lancer = [](const std::function<void()> &etape) {
        if (etape)
            etape();
    };
    // The result of ChargerListe is not looked at: a list that reports failure does not stop the
    // ones after it, but an exception does.
    const auto charger = [&c](TTypeListe type) {
        if (c.ChargerListe)
            c.ChargerListe(type);
    };
    charger(kListeSourcesTitrage);
    lancer(c.ChargerEmissions);
    lancer(c.ChargerEvenements);
    lancer(c.TerminerChargement);
    for (TTypeListe type :
         {kListeServeursDiffusion, kListeFiltresTitre, kListeTelechargements, kListeServeurs, kListePodcasts})
        charger(type);
    // This is the caller's hook, not the function above. It runs before the two ad lists so that
    // they are read as the clean-up left them.
    lancer(c.NettoyerPublicites);
    charger(kListeAnnonceurs);
    charger(kListeCampagnes);
}

} // namespace ondi
