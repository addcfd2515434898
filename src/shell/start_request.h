// What a start is asked to do, from its first argument, and the requests
// that travel between a later start and the running instance.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace ondi {

enum class TypeDemarrage {
    Normal,            // nothing, or anything not below
    Desinstallation,   // "/U"
    Reconstruction,    // "/R": compact the database, then start again with "/M"
    AvecSession,       // "/P": started with the desktop session, window hidden
    ApresRedemarrage,  // "/M": window shown
    ApresInstallation, // "/N"
    FichierTitre,      // a path whose extension is ".odk"
};

// Every comparison ignores case.
TypeDemarrage AnalyserPremierArgument(const QString &argument);
bool EstFichierTitre(const QString &chemin);

// The request a start hands to the running instance: a title file's path
// made absolute against the start's own working folder (the running
// instance has another one), nothing for "/P", kRequeteReconstruction for
// "/R", "OK" otherwise.
std::optional<QString> RequetePourInstance(const QStringList &arguments, const QString &dossierCourant);

// A rebuild start that found an instance running: the compaction the
// operator asked for was not made. The instance shows itself as for "OK"
// and says so, so that it can be asked again.
inline constexpr auto kRequeteReconstruction = "REBUILD";

enum class TypeRequete { FichierTitre, Afficher, Fermer, ReconstructionNonFaite, Ignoree };
TypeRequete AnalyserRequete(const QString &requete);

// Replies of the running instance.
inline constexpr auto kReponseFait = "FAIT";
inline constexpr auto kReponseFermeture = "FERMETURE";
inline constexpr auto kReponseRefus = "REFUS";

} // namespace ondi
