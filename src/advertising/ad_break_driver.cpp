#include "advertising/ad_break_driver.h"

#include "advertising/ad_config_rules.h"
#include "advertising/ad_files.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/files.h"
#include "foundation/safe_format.h"
#include "foundation/texts.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimeZone>

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

Q_LOGGING_CATEGORY(lcEcransPublicitaires, "ondivelkaster.advertising.breaks", QtInfoMsg)

namespace ondi {

namespace {

bool dossierExiste(const QString &dossier)
{
    return !dossier.isEmpty() && QFileInfo(dossier).isDir();
}

// Two names of one folder. Compared by where they lead rather than by their
// text: on a case-sensitive file system "Pub" and "pub" are two folders, and
// a link or a "/./" leads to the same one.
bool memeDossier(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// A jingle or logo folder as the preparation uses it: empty when it is the
// destination or does not exist.
QString dossierJingles(const QString &dossier, const QString &destination)
{
    if (!dossierExiste(dossier) || memeDossier(dossier, destination))
        return {};
    return dossier;
}

QString avecBarreFinale(const QString &dossier)
{
    return dossier.isEmpty() || dossier.endsWith(u'/') ? dossier : dossier + u'/';
}

// The spots of the break at ecran still to air, in rank order. A row that
// aired belongs to an earlier pass of that minute (the repeated hour of
// autumn, a clock set back): it is no booking of this break.
QList<TSpotEcran> spotsEcran(qint64 ecran)
{
    QList<TSpotEcran> spots;
    Requete r(
        QStringLiteral("SELECT pub_diffusions.id, id_campagne, rang, COALESCE(pub_campagnes.nom, nom_campagne, ''), "
                       "COALESCE(repertoire_source, '') FROM pub_diffusions LEFT JOIN pub_campagnes "
                       "ON (id_campagne=pub_campagnes.id) WHERE id_campagne>0 AND rang>0 AND date=? AND auditeurs<-1 "
                       "ORDER BY rang ASC"));
    r.lier(1, ecran);
    while (r.suivante())
        spots.append({r.entier(0), r.entier(1), int(r.entier(2)), r.texte(3), r.texte(4)});
    return spots;
}

// The breaks handed to the playout software and not yet stamped, with the
// spots placed in each, as the next start finds them: for each break in
// time order its date, then ",campaign*rank" for each placed spot, then
// "|". A break where nothing was placed still counts as prepared: a
// re-planning must leave it as the playout software got it.
const QString kCleEcransPrepares = QStringLiteral("Publicités Ecrans préparés");

using TEcransPlaces = QHash<qint64, QList<TSpotPlace>>;

QString texteEcransPlaces(const TEcransPlaces &ecrans)
{
    QList<qint64> dates = ecrans.keys();
    std::sort(dates.begin(), dates.end());
    QString texte;
    for (qint64 date : dates) {
        texte += QString::number(date);
        for (const TSpotPlace &spot : ecrans.value(date))
            texte += u',' + QString::number(spot.IdCampagne) + u'*' + QString::number(spot.Rang);
        texte += u'|';
    }
    return texte;
}

// Nothing when any part of the text is not of that form: a record that is
// half read could credit spots that did not air.
std::optional<TEcransPlaces> lireEcransPlaces(const QString &texte)
{
    if (!texte.endsWith(u'|'))
        return std::nullopt;
    const auto nombre = [](QStringView partie) -> qint64 {
        bool ok = false;
        const qint64 n = partie.toLongLong(&ok);
        return ok && n > 0 ? n : 0;
    };
    TEcransPlaces ecrans;
    for (QStringView ecran : QStringView(texte).chopped(1).split(u'|')) {
        const QList<QStringView> parties = ecran.split(u',');
        const qint64 date = nombre(parties.first());
        if (date == 0 || ecrans.contains(date))
            return std::nullopt;
        QList<TSpotPlace> &spots = ecrans[date];
        for (QStringView partie : parties.sliced(1)) {
            const QList<QStringView> champs = partie.split(u'*');
            const qint64 campagne = champs.size() == 2 ? nombre(champs.at(0)) : 0;
            const qint64 rang = champs.size() == 2 ? nombre(champs.at(1)) : 0;
            if (campagne == 0 || rang == 0 || rang > std::numeric_limits<int>::max())
                return std::nullopt;
            spots.append({campagne, int(rang)});
        }
    }
    return ecrans;
}

} // namespace

// --- What a preparation does ----------------------------------------------------------

TBilanCopiePublicites PreparerEcranPublicitaire(const TReglagesCopiePublicites &reglages, const TAleatoire &aleatoire,
                                                const std::function<bool()> &interrompu)
{
    TBilanCopiePublicites bilan;
    const auto arret = [&] { return interrompu && interrompu(); };
    const int nombreSources = int(reglages.Sources.size());
    const int maximum = std::clamp(reglages.Maximum, 0, kSpotsGeneriquesMax);
    const int placables = std::min(nombreSources, maximum);
    for (int i = placables; i < nombreSources; ++i)
        bilan.NonPlaces.insert(i, TRaisonSpotNonPlace::AuDelaDuMaximum);
    const auto rienPlace = [&](TRaisonSpotNonPlace raison) {
        for (int i = 0; i < placables; ++i)
            bilan.NonPlaces.insert(i, raison);
        return bilan;
    };

    if (reglages.ModePlaylist) {
        if (reglages.Chemin.trimmed().isEmpty() || !dossierExiste(QFileInfo(reglages.Chemin).absolutePath()))
            return rienPlace(TRaisonSpotNonPlace::DestinationIntrouvable);
        QStringList entrees;
        QList<std::pair<int, QString>> spots; // each listed spot's file
        const auto ajouterJingle = [&](const QString &dossier) {
            if (dossierExiste(dossier))
                AjouterFichierPlaylist(entrees, FichierAleatoire(dossier, {}, aleatoire));
        };
        if (nombreSources == 0) {
            ajouterJingle(reglages.DossierLogos);
        } else {
            ajouterJingle(reglages.DossierIntro);
            for (int i = 0; i < placables; ++i) {
                const QString fichier = FichierAleatoire(reglages.Sources.at(i), {}, aleatoire);
                if (AjouterFichierPlaylist(entrees, fichier))
                    spots.append({i, fichier});
                else
                    bilan.NonPlaces.insert(i, TRaisonSpotNonPlace::AucunFichierAudio);
            }
            ajouterJingle(reglages.DossierFin);
        }
        QStringList ignores;
        const bool ecrite = EcrirePlaylistPublicites(reglages.Chemin, entrees, &ignores);
        for (const auto &[i, fichier] : spots) {
            if (ignores.contains(fichier))
                bilan.NonPlaces.insert(i, TRaisonSpotNonPlace::CheminHorsAnsi);
            else if (!ecrite)
                bilan.NonPlaces.insert(i, TRaisonSpotNonPlace::EcritureImpossible);
            else
                bilan.Places.append(i);
        }
        return bilan;
    }

    const QString destination = avecBarreFinale(reglages.Chemin);
    if (!dossierExiste(destination))
        return rienPlace(TRaisonSpotNonPlace::DestinationIntrouvable);
    const QString nomIntro = NomGenerique(reglages.NomGenerique, 0, true, false);
    const QString nomFin = NomGenerique(reglages.NomGenerique, 0, false, true);

    // Silence first: a spot whose copy fails below stays silent rather than
    // replaying the previous break's spot.
    CreerFichierBlanc(destination, nomIntro);
    for (int n = 1; n <= maximum; ++n)
        CreerFichierBlanc(destination, NomGenerique(reglages.NomGenerique, n));
    CreerFichierBlanc(destination, nomFin);
    for (int n = maximum + 1; n <= kSpotsGeneriquesMax; ++n)
        SupprimerFichier(QDir(destination).filePath(NomGenerique(reglages.NomGenerique, n)));

    if (nombreSources == 0) {
        if (!arret() && dossierExiste(reglages.DossierLogos))
            CopierFichierAleatoire(reglages.DossierLogos, destination, nomIntro, aleatoire);
        return bilan;
    }
    if (!arret() && dossierExiste(reglages.DossierIntro))
        CopierFichierAleatoire(reglages.DossierIntro, destination, nomIntro, aleatoire);
    const TAleatoire premier = [](int) { return 0; }; // only to tell why a copy failed
    for (int i = 0; i < placables; ++i) {
        if (arret())
            return bilan;
        const QString nom = NomGenerique(reglages.NomGenerique, i + 1);
        if (CopierFichierAleatoire(reglages.Sources.at(i), destination, nom, aleatoire)) {
            bilan.Places.append(i);
            continue;
        }
        const QString masque = u'*' + nom.mid(nom.lastIndexOf(u'.'));
        const bool sansFichier = FichierAleatoire(reglages.Sources.at(i), masque, premier).isEmpty();
        bilan.NonPlaces.insert(
            i, sansFichier ? TRaisonSpotNonPlace::AucunFichierAudio : TRaisonSpotNonPlace::EcritureImpossible);
    }
    if (!arret() && dossierExiste(reglages.DossierFin))
        CopierFichierAleatoire(reglages.DossierFin, destination, nomFin, aleatoire);
    return bilan;
}

// --- The worker ---------------------------------------------------------------------------

TThreadCopiePublicites::TThreadCopiePublicites(TReglagesCopiePublicites reglages, TAleatoire aleatoire,
                                               Terminer terminer)
    : m_reglages(std::move(reglages))
    , m_aleatoire(aleatoire ? std::move(aleatoire) : AleatoireSysteme())
    , m_terminer(std::move(terminer))
{
}

void TThreadCopiePublicites::Executer()
{
    const TBilanCopiePublicites bilan = PreparerEcranPublicitaire(m_reglages, m_aleatoire,
                                                                  [this] { return Termine(); });
    // A stopped preparation reports nothing: its break was not prepared in full.
    if (!Termine() && m_terminer)
        Synchroniser([this, &bilan] { m_terminer(bilan); });
}

namespace {

int texteRaison(TRaisonSpotNonPlace raison)
{
    switch (raison) {
    case TRaisonSpotNonPlace::DestinationIntrouvable:
        return 1051;
    case TRaisonSpotNonPlace::DossierIntrouvable:
        return 1052;
    case TRaisonSpotNonPlace::DossierDestination:
        return 1053;
    case TRaisonSpotNonPlace::AuDelaDuMaximum:
        return 1054;
    case TRaisonSpotNonPlace::AucunFichierAudio:
        return 1055;
    case TRaisonSpotNonPlace::CheminHorsAnsi:
        return 1056;
    case TRaisonSpotNonPlace::EcritureImpossible:
        break;
    }
    return 1057;
}

} // namespace

QString LigneSpotNonPlace(qint64 ecran, const QString &campagne, TRaisonSpotNonPlace raison)
{
    const qint64 jour = 86400;
    const QString heure = FormaterDuree(((ecran % jour) + jour) % jour, true, false);
    return FormaterSansErreur(Texte(1050), {heure, campagne, Texte(texteRaison(raison))});
}

// --- The driver -----------------------------------------------------------------------

bool EstMinuteEcran(qint64 t, int decalage, const QList<int> &minutes)
{
    const qint64 minute = ((t + qint64(decalage) * 60) / 60) % 60;
    return minutes.contains(int(minute < 0 ? minute + 60 : minute));
}

qint64 MinuteCourante(qint64 t)
{
    return t - ((t % 60) + 60) % 60;
}

qint64 MinuteCourante(const QDateTime &moment)
{
    return MinuteCourante(UnixLocale(moment));
}

TEcransPublicitaires::~TEcransPublicitaires()
{
    m_fin = true;
    ArreterThread(ThreadCopiePublicites, true);
}

void TEcransPublicitaires::GererEcransPublicitaires(qint64 maintenant)
{
    GererEcransPublicitaires(maintenant, UnixLocaleVersVraie(maintenant));
}

void TEcransPublicitaires::GererEcransPublicitaires(qint64 maintenant, qint64 vrai)
{
    const auto fenetreCompteurs = [this] { return FenetreCompteursPresente && FenetreCompteursPresente(); };
    if (m_enCours)
        return;
    m_enCours = true;
    try {
        const TReglagesPublicites reglages = Reglages ? Reglages() : TReglagesPublicites{};
        if (!reglages.Actif) {
            if (fenetreCompteurs())
                emit AfficherIconePublicites(false);
            m_enCours = false;
            return;
        }
        // The lead and the minutes already done are counted in true time:
        // the local clock skips an hour in spring and repeats one in autumn,
        // and the break due CopieEcrans minutes from now is the local reading
        // of that true instant (in spring, 03:00 at 01:58).
        const qint64 t = MinuteCourante(maintenant);
        const qint64 tv = MinuteCourante(vrai);
        const qint64 ecranVrai = tv + qint64(CopieEcrans) * 60;
        const qint64 ecran = MinuteCourante(UnixVraieVersLocale(ecranVrai));
        if (tv != DerniereMinuteCopie && EstMinuteEcran(ecran, 0, reglages.Minutes)) {
            DerniereMinuteCopie = tv;
            preparer(ecran, ecranVrai, reglages);
        }
        if (tv != DerniereMinuteAuditeurs && EstMinuteEcran(t, 0, reglages.Minutes)) {
            DerniereMinuteAuditeurs = tv;
            marquerAuditeurs(t, tv);
        }
        if (tv != DerniereMinuteCompteurs && fenetreCompteurs()) {
            DerniereMinuteCompteurs = tv;
            actualiserCompteurs(t, reglages);
        }
    } catch (const std::exception &e) {
        // The steps done stay done; the next second runs normally.
        qCWarning(lcEcransPublicitaires) << "ad break driver:" << e.what();
    }
    m_enCours = false;
}

qint64 TEcransPublicitaires::DernierEcranPrepare(qint64 maintenant) const
{
    return DernierEcranPrepare(maintenant, UnixLocaleVersVraie(maintenant));
}

qint64 TEcransPublicitaires::DernierEcranPrepare(qint64 /*maintenant*/, qint64 vrai) const
{
    // A clock set back leaves a preparation far ahead: it no longer holds.
    const qint64 tv = MinuteCourante(vrai);
    const bool aVenir = m_dernierEcranPrepareVrai >= tv && m_dernierEcranPrepareVrai <= tv + qint64(CopieEcrans) * 60;
    return aVenir ? m_dernierEcranPrepare : 0;
}

qint64 TEcransPublicitaires::vraiEcran(qint64 ecran) const
{
    return m_vraisEcrans.value(ecran, UnixLocaleVersVraie(ecran));
}

void TEcransPublicitaires::ReprendreEcransPrepares(qint64 maintenant)
{
    ReprendreEcransPrepares(maintenant, UnixLocaleVersVraie(maintenant));
}

void TEcransPublicitaires::ReprendreEcransPrepares(qint64 /*maintenant*/, qint64 vrai)
{
    QString texte;
    try {
        texte = LireConfiguration(kCleEcransPrepares);
    } catch (const ErreurBase &e) {
        qCWarning(lcEcransPublicitaires) << "the ad breaks prepared before the start could not be read:" << e.what();
        return;
    }
    if (texte.isEmpty())
        return;
    const std::optional<TEcransPlaces> lus = lireEcransPlaces(texte);
    if (!lus)
        qCWarning(lcEcransPublicitaires).noquote()
            << "the record of the prepared ad breaks is unreadable, dropped:" << texte;
    // Only a break still to come can have been handed over for this run; one
    // past its lead was prepared before the clock was set back, and is
    // prepared again before its minute.
    // The record holds local readings: one of the repeated hour reads as its
    // first pass.
    const qint64 tv = MinuteCourante(vrai);
    const TEcransPlaces ecrans = lus.value_or(TEcransPlaces());
    for (auto it = ecrans.cbegin(); it != ecrans.cend(); ++it) {
        const qint64 ecran = it.key();
        const qint64 ecranVrai = UnixLocaleVersVraie(ecran);
        if (ecranVrai < tv) {
            qCWarning(lcEcransPublicitaires)
                << "the ad break of" << ecran << "aired while the program was off: its spots are not credited";
        } else if (ecranVrai > tv + qint64(CopieEcrans) * 60) {
            qCWarning(lcEcransPublicitaires)
                << "the ad break of" << ecran << "lies beyond the preparation lead, dropped";
        } else {
            m_places.insert(ecran, it.value());
            m_vraisEcrans.insert(ecran, ecranVrai);
            if (ecranVrai >= m_dernierEcranPrepareVrai) {
                m_dernierEcranPrepare = ecran;
                m_dernierEcranPrepareVrai = ecranVrai;
            }
        }
    }
    enregistrerPlaces();
}

void TEcransPublicitaires::enregistrerPlaces()
{
    try {
        if (m_places.isEmpty())
            SupprimerConfiguration(kCleEcransPrepares);
        else
            EcrireConfiguration(kCleEcransPrepares, texteEcransPlaces(m_places));
    } catch (const ErreurBase &e) {
        // The break still airs, and this run still stamps it: only a restart
        // before its minute would now lose the stamp.
        qCWarning(lcEcransPublicitaires) << "the prepared ad breaks were not stored:" << e.what();
    }
}

void TEcransPublicitaires::preparer(qint64 ecran, qint64 ecranVrai, const TReglagesPublicites &reglages)
{
    const QString destination = DossierDestinationPublicites(reglages);
    m_dernierEcranPrepare = ecran;
    m_dernierEcranPrepareVrai = ecranVrai;
    m_vraisEcrans.insert(ecran, ecranVrai);

    TReglagesCopiePublicites copie;
    copie.ModePlaylist = reglages.Mode == kInterfacePlaylist;
    copie.Chemin = copie.ModePlaylist ? reglages.FichierPlaylist : avecBarreFinale(reglages.RepertoireDestination);
    copie.NomGenerique = reglages.NomGenerique;
    copie.Maximum = reglages.Maximum;
    copie.DossierIntro = dossierJingles(reglages.RepertoireDecrochages, destination);
    copie.DossierFin = dossierJingles(reglages.RepertoireRaccrochages, destination);
    copie.DossierLogos = dossierJingles(reglages.RepertoireLogos, destination);

    // A folder missing, or the destination itself, is passed over: the
    // spots after it move up.
    const bool destinationExiste = dossierExiste(destination);
    QList<TSpotEcran> gardes;
    QList<std::pair<QString, TRaisonSpotNonPlace>> ecartes;
    for (const TSpotEcran &spot : spotsEcran(ecran)) {
        if (!destinationExiste)
            ecartes.append({spot.Campagne, TRaisonSpotNonPlace::DestinationIntrouvable});
        else if (memeDossier(spot.Dossier, destination))
            ecartes.append({spot.Campagne, TRaisonSpotNonPlace::DossierDestination});
        else if (!dossierExiste(spot.Dossier))
            ecartes.append({spot.Campagne, TRaisonSpotNonPlace::DossierIntrouvable});
        else {
            gardes.append(spot);
            copie.Sources.append(spot.Dossier);
        }
    }
    // Prepared, nothing placed yet: a restart before the worker ends still
    // keeps the break from a re-planning, and credits none of its spots.
    m_places[ecran].clear();
    enregistrerPlaces();
    for (const auto &[campagne, raison] : ecartes)
        emit SpotNonPlace(ecran, campagne, raison);

    // The previous preparation ends first (DemarrerThread waits for it).
    if (!DemarrerThread(
            ThreadCopiePublicites, copie, Aleatoire,
            [this, ecran, gardes](const TBilanCopiePublicites &bilan) { terminerCopie(ecran, gardes, bilan); })) {
        qCWarning(lcEcransPublicitaires) << "the ad break of" << ecran << "could not be prepared";
        for (const TSpotEcran &spot : gardes)
            emit SpotNonPlace(ecran, spot.Campagne, TRaisonSpotNonPlace::EcritureImpossible);
    }
}

void TEcransPublicitaires::terminerCopie(qint64 ecran, const QList<TSpotEcran> &spots,
                                         const TBilanCopiePublicites &bilan)
{
    if (m_fin)
        return;
    QList<TSpotPlace> &places = m_places[ecran];
    places.clear();
    for (int i : bilan.Places) {
        if (i >= 0 && i < spots.size())
            places.append({spots.at(i).IdCampagne, spots.at(i).Rang});
    }
    enregistrerPlaces();
    for (int i = 0; i < spots.size(); ++i) {
        if (bilan.NonPlaces.contains(i))
            emit SpotNonPlace(ecran, spots.at(i).Campagne, bilan.NonPlaces.value(i));
    }
}

void TEcransPublicitaires::marquerAuditeurs(qint64 t, qint64 tv)
{
    const int total = TotalAuditeurs ? TotalAuditeurs() : -1;
    const QList<TSpotPlace> places = m_places.take(t);
    m_vraisEcrans.remove(t);
    // Breaks gone by without their stamp (a clock set forward) are dropped;
    // gone by in true time: in autumn the break of 02:00 winter time is
    // prepared before the last summer-time minutes.
    for (auto it = m_places.begin(); it != m_places.end();) {
        if (vraiEcran(it.key()) < tv) {
            m_vraisEcrans.remove(it.key());
            it = m_places.erase(it);
        } else {
            it = std::next(it);
        }
    }

    // Only the spots placed for the playout software aired; the others of
    // the break keep -2. A spot is found again by its place in the break
    // rather than by its row, which a re-planning or an edit of the tree may
    // have written anew; failing its rank (the break was reordered), by its
    // campaign alone. The stored record of the break goes in the same
    // transaction: a restart can neither stamp it twice nor lose its stamp.
    Transaction transaction;
    for (const TSpotPlace &spot : places) {
        Executer(QStringLiteral("UPDATE pub_diffusions SET auditeurs=?, transmis=0 WHERE id=(SELECT id FROM "
                                "pub_diffusions WHERE date=? AND id_campagne=? AND auditeurs=-2 "
                                "ORDER BY rang<>? ASC, rang ASC LIMIT 1)"),
                 {total, t, spot.IdCampagne, spot.Rang});
    }
    enregistrerPlaces();
    if (!transaction.valider())
        qCWarning(lcEcransPublicitaires) << "the listeners of the ad break of" << t << "were not stored";
    emit EcranDiffuse(t);
    emit EnvoyerRapportPublicitesWeb(false);
}

void TEcransPublicitaires::actualiserCompteurs(qint64 t, const TReglagesPublicites &reglages)
{
    int decalage = -3;
    while (decalage <= 3 && !EstMinuteEcran(t, decalage, reglages.Minutes))
        ++decalage;
    if (decalage > 3) {
        emit AfficherIconePublicites(false);
        return;
    }
    const qint64 ecran = t + qint64(decalage) * 60;
    const QString destination = DossierDestinationPublicites(reglages);
    QStringList lignes;
    Requete r(QStringLiteral("SELECT COALESCE(repertoire_source, ''), COALESCE(nom, '') FROM pub_diffusions "
                             "LEFT JOIN pub_campagnes ON (id_campagne=pub_campagnes.id) WHERE id_campagne>0 AND date=? "
                             "ORDER BY rang ASC"));
    r.lier(1, ecran);
    while (r.suivante()) {
        const QString dossier = r.texte(0);
        if (dossierExiste(dossier) && !memeDossier(dossier, destination))
            lignes.append(QStringLiteral("- ") + r.texte(1));
    }
    if (lignes.isEmpty()) {
        emit AfficherIconePublicites(false);
        return;
    }
    const qint64 jour = 86400;
    emit BullePublicites(FormaterSansErreur(Texte(634), {FormaterDuree(((ecran % jour) + jour) % jour, true, false)}),
                         lignes.join(u'\n').trimmed());
    emit AfficherIconePublicites(MontrerPublicites && MontrerPublicites());
}

} // namespace ondi
