/*
 * Runs a report from the settings to the finished file. VerifierDemandeRapport turns the settings
 * into a request or a message saying what is wrong; TRapportGlobal::Generer hands the request to a
 * worker thread. The worker clears the old target, reads and checks the plays, has the declaration
 * writer build the bytes and saves them in a zip, or leaves the whole file to the custom report
 * writer. Log lines, progress and the end come back to the main thread as queued calls. A stop is
 * only a request, which the worker looks at between plays and once more at the end, when it
 * deletes the target.
 */
#include "history/general_report.h"

#include "foundation/configuration.h"
#include "foundation/dates.h"
#include "foundation/files.h"
#include "foundation/text_routines.h"
#include "foundation/texts.h"
#include "foundation/zip.h"
#include "history/declaration_plays.h"
#include "history/history_recording.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace ondi {

namespace {

// A day's key: local Unix seconds of its 00:00, today when never stored.
TCleConfiguration cleJour(const QString &cle, qint64 &cible)
{
    // Both functions keep a reference to cible, so the variable must outlive the key. A stored
    // value that is not a number is treated like a missing one, and any stored moment is brought
    // back to the start of its day.
    return {cle,
            [cle, &cible] {
                bool ok = false;
                const qint64 valeur = LireConfiguration(cle).toLongLong(&ok);
                cible = DebutJour(ok ? valeur : MaintenantUnixLocale());
            },
            [cle, &cible] { EcrireConfiguration(cle, QString::number(cible)); }};
}

// A path's folder exists (the path itself need not).
bool dossierExiste(const QString &chemin)
{
    return !chemin.isEmpty() && QFileInfo(QFileInfo(chemin).absolutePath()).isDir();
}

QString boite(int texte)
{
    return u'\n' + Texte(texte);
}

} // namespace

// The keys of the two days refer to r.Debut and r.Fin, so r must outlive the list returned. The
// key texts, accents included, name the stored values: changing one loses sight of what was saved
// under it.
TClesConfiguration ClesConfigurationRapportGlobal(TReglagesRapportGlobal &r)
{
    TClesConfiguration cles;
    cles.push_back(cleJour(QStringLiteral("Rapport global Début"), r.Debut));
    cles.push_back(cleJour(QStringLiteral("Rapport global Fin"), r.Fin));
    cles.push_back(CleTexte(QStringLiteral("SACEM Déclarant"), r.CodeSACEM, {}, false, kLongueurCodeSACEM));
    cles.push_back(CleEntiere(QStringLiteral("SACEM Ordonnancement"), r.OrdonnancementSACEM, 0, 0, 25));
    cles.push_back(
        CleBooleenne(QStringLiteral("SACEM Ordonnancement automatique"), r.OrdonnancementAutomatiqueSACEM, true));
    cles.push_back(CleTexte(QStringLiteral("SACEM Répertoire"), r.RepertoireSACEM));
    cles.push_back(CleTexte(QStringLiteral("SCPP Déclarant"), r.CodeSCPP, {}, false, kLongueurCodeSCPP));
    cles.push_back(
        CleTexte(QStringLiteral("SCPP Commentaire"), r.CommentaireSCPP, {}, false, kLongueurCommentaireSCPP));
    cles.push_back(CleTexte(QStringLiteral("SCPP Fichier"), r.FichierSCPP));
    cles.push_back(CleTexte(QStringLiteral("SPPF Fichier"), r.FichierSPPF));
    return cles;
}

// Stops at the first thing wrong and sets Message, along with the field to correct or the options
// page to show. On success Message is left untouched and Demande is complete; on a refusal Demande
// may be only partly filled, without its Cible.
TVerificationRapport VerifierDemandeRapport(int type, const TReglagesRapportGlobal &r, const QString &nomRadio,
                                            const QString &fichierPersonnalise, const QString &codeTriPersonnalise)
{
    TVerificationRapport v;
    TDemandeRapport &d = v.Demande;
    d.Type = type;
    d.PremierJour = r.Debut;
    d.DernierJour = r.Fin;
    d.NomRadio = nomRadio;

    // SPPF does without a station name because NomEntreeSPPF falls back on the target's name. The
    // test is on the normalised name, so one that normalises to nothing is refused like an empty
    // one.
    if ((type == kRapportSACEM || type == kRapportSCPP) && NormaliserTitre(nomRadio, false).isEmpty()) {
        v.Message = boite(517);
        v.AfficherOptions = true;
        return v;
    }
    switch (type) {
    case kRapportSACEM: {
        if (NormaliserTitre(r.CodeSACEM, false).isEmpty()) {
            v.Message = boite(518);
            v.Saisie = TSaisieRapport::Code;
            return v;
        }
        // For SACEM the setting is a folder, as the archive's name is made here; the other kinds
        // give a whole file path, of which only the folder must exist.
        if (r.RepertoireSACEM.isEmpty() || !QFileInfo(r.RepertoireSACEM).isDir()) {
            v.Message = boite(526);
            v.Saisie = TSaisieRapport::Cible;
            return v;
        }
        const QDate premierJour = DateHeureDepuisUnixLocale(r.Debut).date();
        // The automatic choice takes the first letter whose archive is missing. The manual one
        // maps 0 to "a" and 25 to "z", with anything outside brought into range; it may name an
        // existing archive, which the worker deletes before writing.
        const QChar lettre = r.OrdonnancementAutomatiqueSACEM
            ? LettreSACEMLibre(r.RepertoireSACEM, r.CodeSACEM, premierJour)
            : QChar(char16_t(u'a' + std::clamp(r.OrdonnancementSACEM, 0, 25)));
        if (lettre.isNull()) {
            // All 26 archives of the month are there: say so rather than
            // start nothing without a word.
            v.Message = boite(526);
            v.Saisie = TSaisieRapport::Cible;
            return v;
        }
        d.Code = r.CodeSACEM;
        // Built from the same code and first day as the names LettreSACEMLibre tried, so the name
        // found free is the one written.
        d.Cible = QDir(r.RepertoireSACEM).filePath(NomFichierSACEM(r.CodeSACEM, premierJour, lettre));
        break;
    }
    case kRapportSCPP:
        if (NormaliserTitre(r.CodeSCPP, false).isEmpty()) {
            v.Message = boite(518);
            v.Saisie = TSaisieRapport::Code;
            return v;
        }
        if (!dossierExiste(r.FichierSCPP)) {
            v.Message = boite(526);
            v.Saisie = TSaisieRapport::Cible;
            return v;
        }
        d.Code = r.CodeSCPP;
        d.Commentaire = r.CommentaireSCPP;
        d.Cible = r.FichierSCPP;
        break;
    case kRapportSPPF:
        if (!dossierExiste(r.FichierSPPF)) {
            v.Message = boite(526);
            v.Saisie = TSaisieRapport::Cible;
            return v;
        }
        d.Cible = r.FichierSPPF;
        break;
    case kRapportPersonnalise:
        if (!dossierExiste(fichierPersonnalise)) {
            v.Message = boite(526);
            v.Saisie = TSaisieRapport::Cible;
            return v;
        }
        // For this kind Code carries the sort code, which the worker passes to the custom report
        // writer.
        d.Code = codeTriPersonnalise;
        d.Cible = fichierPersonnalise;
        break;
    default:
        v.Message = boite(526);
        break;
    }
    return v;
}

TFinRapport TerminerRapport(bool arret, const TJournalRapport &journal, bool fichierExiste)
{
    // The order of the cases matters: a stop hides errors, errors hide warnings, and advice only
    // adds a blank line. Every case gives closing lines, but an information box appears only if
    // the file is there.
    TFinRapport fin;
    if (arret) {
        if (journal.NombreAvertissements > 0 || journal.NombreConseils > 0)
            fin.Lignes << QString();
        // No box for a stop: the line in the log is enough.
        fin.Lignes << Texte(523);
    } else if (journal.NombreErreurs == 1 && journal.TexteErreurs.isEmpty()) {
        fin.Lignes << Texte(523);
        fin.Boite = TBoiteRapport::Erreur;
        fin.TexteBoite = Texte(183);
    } else if (!journal.TexteErreurs.isEmpty()) {
        // Errors were kept back by the log and appear here for the first time, one line each.
        for (const QString &ligne : journal.TexteErreurs.split(u'\n'))
            fin.Lignes << u'(' + Texte(99) + QStringLiteral(") - ") + ligne;
        fin.Lignes << QString() << Texte(523);
        fin.Boite = TBoiteRapport::Erreur;
        fin.TexteBoite = Texte(504);
    } else if (journal.NombreAvertissements > 0) {
        fin.Lignes << QString() << Texte(538);
        // Without a file, as when the period has no play to declare, the closing line is still
        // given but no box announces a saved report.
        if (fichierExiste) {
            fin.Boite = TBoiteRapport::Information;
            fin.TexteBoite = Texte(538) + QStringLiteral("\n\n") + Texte(539);
        }
    } else {
        if (journal.NombreConseils > 0)
            fin.Lignes << QString();
        fin.Lignes << Texte(522);
        if (fichierExiste) {
            fin.Boite = TBoiteRapport::Information;
            fin.TexteBoite = Texte(502);
        }
    }
    return fin;
}

int PositionProgression(qint64 traites, qint64 total)
{
    if (total <= 0)
        return 0;
    // Rounded up, so that the bar leaves 0 with the first play: 3 plays of 1000 give 2. The cap at
    // 500 is needed because the SPPF count can pass its total.
    return int(std::min<qint64>(500, (traites * 500 + total - 1) / total));
}

// --- The worker --------------------------------------------------------------

TThreadRapportGlobal::TThreadRapportGlobal(const TDemandeRapport &demande, qint64 aujourdhui, TRappels rappels)
    : m_type(demande.Type)
    , m_premier(DebutJour(demande.PremierJour))
    , m_dernier(DebutJour(demande.DernierJour) + 86400 - 1)
    , m_aujourdhui(aujourdhui)
    , m_cible(demande.Cible)
    , m_nomRadio(demande.NomRadio.trimmed())
    , m_code(demande.Code.trimmed())
    , m_commentaire(demande.Commentaire.trimmed())
    , m_rappels(std::move(rappels))
{
}

void TThreadRapportGlobal::progression(qint64 traites, qint64 total)
{
    // The bar moves (and the main thread hears of it) at most 500 times.
    const int position = total > 0 ? int(std::min<qint64>(500, traites * 500 / total)) : 0;
    // Compared on the position rounded down: with 2000 plays it changes at every 4th, and the
    // calls between send nothing. Rounding down keeps 500 for the last play, so the call where
    // traites equals total gets through.
    if (position == m_position)
        return;
    m_position = position;
    // The second value turns false when traites reaches the total, which the receiver takes as the
    // stop being no longer possible.
    if (m_rappels.Progression)
        m_rappels.Progression(PositionProgression(traites, total), traites != total);
}

void TThreadRapportGlobal::Executer()
{
    // Emptied first, because the end of the job is judged on this log's counts and text.
    m_journal.Vider();
    m_journal.Afficher = [this](const QString &ligne) {
        if (m_rappels.Journal)
            m_rappels.Journal(ligne);
    };

    // The old target goes before anything else, so that a file found at the end can only come from
    // this run. If it cannot be deleted, the job fails at once and the old file is left alone.
    SupprimerFichier(m_cible);
    if (QFileInfo::exists(m_cible)) {
        m_journal.NombreErreurs = 1;
    } else {
        try {
            // Done before the plays are read, for every kind of report, and inside the try, so
            // that an exception here ends the job like a failed save.
            SupprimerDoublonsHistorique();
            if (m_type == kRapportPersonnalise)
                ecrireRapportPersonnalise();
            else
                ecrireDeclaration();
        } catch (const std::exception &) {
            // Whatever the cause (database, file, archive), the job ends
            // with the one message of a failed save and no file.
            m_journal.NombreErreurs = 1;
            // One error without text is the mark by which TerminerRapport knows a failed save;
            // text left here would make it list the errors instead.
            m_journal.TexteErreurs.clear();
            SupprimerFichier(m_cible);
        }
    }

    // Read once, so that the deletion and the closing lines agree. A stop that comes after the
    // archive was saved still deletes it.
    const bool arret = ArretDemande();
    if (arret)
        SupprimerFichier(m_cible);
    const TFinRapport fin = TerminerRapport(arret, m_journal, QFileInfo::exists(m_cible));
    // Cleared before Terminer, because the main thread then asks GenerationPossible, which must no
    // longer see this job as running.
    m_enCours = false;
    if (m_rappels.Terminer)
        m_rappels.Terminer(fin);
}

void TThreadRapportGlobal::ecrireDeclaration()
{
    const TDonneesDeclaration donnees = LireDiffusionsDeclaration(m_premier, m_dernier);
    VerifierChampsObligatoires(m_type, donnees, m_journal);
    VerifierDureesCHT(donnees, m_journal);
    const qint64 total = TotalDeclaration(m_type, donnees);
    // An error from the checks means no file at all, and the errors are listed at the end. A total
    // of 0 is not an error: the job simply ends without a file.
    if (ArretDemande() || m_journal.NombreErreurs > 0 || total == 0)
        return;

    progression(0, total);
    // Returning false makes the writer give up and return nothing, so a stop takes effect at the
    // next play read.
    const TAvancementRapport avancer = [this, total](qint64 traites) {
        if (ArretDemande())
            return false;
        progression(traites, total);
        return true;
    };
    // Filled by position, so the order must stay that of TParametresDeclaration: the code, the
    // station name and the comment are all QString, and swapping two would still compile.
    const TParametresDeclaration p{m_premier, m_dernier, m_code, m_nomRadio, m_commentaire, m_aujourdhui};
    std::optional<QByteArray> octets;
    QString entree;
    switch (m_type) {
    case kRapportSACEM:
        octets = EcrireDeclarationSACEM(donnees, p, m_journal, avancer);
        // The entry in the zip takes the archive's own name: a target "x.zip" holds "x.txt". SPPF
        // is named after the station instead.
        entree = NomAvecExtension(m_cible, QStringLiteral(".txt"));
        break;
    case kRapportSCPP:
        octets = EcrireDeclarationSCPP(donnees, p, m_journal, avancer);
        entree = NomAvecExtension(m_cible, QStringLiteral(".txt"));
        break;
    case kRapportSPPF:
        octets = EcrireDeclarationSPPF(donnees, p, m_journal, avancer);
        entree = NomEntreeSPPF(m_nomRadio, m_cible);
        break;
    default:
        throw std::invalid_argument("unknown report kind");
    }
    // The second test catches a stop made after the last play, when the writer has already
    // returned its bytes.
    if (!octets || ArretDemande())
        return;
    // The exception is caught in Executer, which deletes whatever was left at the target.
    if (!EnregistrerArchiveZip(m_cible, CreerArchiveZip(entree, *octets)))
        throw std::runtime_error("the archive could not be written");
}

void TThreadRapportGlobal::ecrireRapportPersonnalise()
{
    // No real position is -1, so the first progress call gets through even at 0.
    m_position = -1;
    QString erreur;
    const auto avancer = [this](qint64 traites, qint64 total) { progression(traites, total); };
    const auto arret = [this] { return ArretDemande(); };
    // RapportPersonnalise, when set, takes the place of the usual writer and gets the same
    // arguments. Either one writes to m_cible itself; no zip is made here.
    const TResultatRapportPerso resultat = m_rappels.RapportPersonnalise
        ? m_rappels.RapportPersonnalise(m_code, m_premier, m_dernier, m_cible, avancer, arret, erreur)
        : EcrireRapportPersonnalise(m_code, m_premier, m_dernier, m_cible, avancer, arret, erreur);
    // A stop ends as every stop does (the target deleted, "Compilation
    // annulée."); an error as every failed save.
    if (resultat == TResultatRapportPerso::Arrete)
        m_arret = true;
    // The text goes no further than the exception: Executer does not read it and closes with the
    // general message of a failed save.
    if (resultat == TResultatRapportPerso::Erreur)
        throw std::runtime_error(erreur.toStdString());
}

// --- The core ----------------------------------------------------------------

bool TRapportGlobal::Generer(const TDemandeRapport &demande, const QString &onglet)
{
    // Maintenant, when set, replaces the clock. The moment is read once here and handed to the
    // worker, which uses it as today's date in the SCPP header.
    const qint64 maintenant = Maintenant ? Maintenant() : MaintenantUnixLocale();
    // The worker's calls reach the main thread as queued calls: it never
    // waits for the window, whatever the window is doing.
    TThreadRapportGlobal::TRappels rappels;
    // The line is captured by value, since the queued call runs after the worker's own string may
    // be gone. The worker calls through this object, so it must outlive the job.
    rappels.Journal = [this](const QString &ligne) {
        QMetaObject::invokeMethod(
            this, [this, ligne] { emit LigneJournal(ligne); }, Qt::QueuedConnection);
    };
    rappels.Progression = [this](int position, bool arretPossible) {
        QMetaObject::invokeMethod(
            this, [this, position, arretPossible] { emit Progression(position, arretPossible); }, Qt::QueuedConnection);
    };
    // All in one queued call, so the closing lines, the box and the change of state reach the
    // window in this order, after the log lines queued earlier.
    rappels.Terminer = [this](const TFinRapport &fin) {
        QMetaObject::invokeMethod(
            this,
            [this, fin] {
                for (const QString &ligne : fin.Lignes)
                    emit LigneJournal(ligne);
                emit RapportTermine(fin.Boite, fin.TexteBoite);
                emit GenerationPossibleChangee(GenerationPossible());
            },
            Qt::QueuedConnection);
    };

    // Emitted directly and before the start, so that the cleared log and its heading come ahead of
    // the worker's lines.
    emit JournalVide();
    emit LigneJournal(Texte(276) + u' ' + onglet + QStringLiteral("..."));
    emit LigneJournal(QString());
    emit GenerationPossibleChangee(false);
    // When the start is refused, the state announced just above is corrected here and not left to
    // Terminer. If an earlier job is still running, that state stays false.
    if (!DemarrerThread(ThreadRapportGlobal, demande, maintenant, std::move(rappels))) {
        emit GenerationPossibleChangee(GenerationPossible());
        return false;
    }
    return true;
}

// Only asks for the stop: RapportTermine and the change of state come later, once the worker has
// deleted the target and finished.
void TRapportGlobal::Arreter()
{
    if (ThreadRapportGlobal && ThreadRapportGlobal->EnCours())
        ThreadRapportGlobal->DemanderArretRapport();
}

bool TRapportGlobal::GenerationPossible() const
{
    // True before the first report too, when there is no thread yet.
    return !(ThreadRapportGlobal && ThreadRapportGlobal->EnCours());
}

} // namespace ondi
