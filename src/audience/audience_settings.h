// The settings of the listener polling of the audience servers (the
// configuration keys of the "Serveurs" page of the audience tab).
#pragma once

#include "audience/alert_settings.h"
#include "audience/graph_settings.h"
#include "foundation/configuration_keys.h"

#include <QString>

namespace ondi {

struct TReglagesAudience
{
    // "Serveurs_Actif": the audience tool box; off, nothing is polled and
    // the listener total is -1.
    bool Outil = false;
    // "Serveurs_URLEnvoi": the address of the companion script "phpanalyse.php".
    QString URLEnvoi;
    // "Serveurs_ScriptPHP": true polls through the script, false polls from
    // this computer ("Sur cet ordinateur"). Default: true when a script
    // address is stored, else false.
    bool ScriptPHP = false;
    // "Serveurs_Intervalle": minutes between two polling runs, 1 to 60.
    int Intervalle = 2;
    // The host (and optional port) of the audience service asked for the
    // listeners of servers of type 3; empty: not configured, such servers
    // read as "no answer". Comes from the settings file, not the database.
    QString HoteServiceAudience;
    // The shared password that the companion script asks of every post
    // (the settings file's [Options] "Password"); empty: none is sent.
    // Not a configuration key: it never goes into the database.
    QString MotDePasse;
    // The statistics page. "Grille colonne", "GrilleCumul colonne": the
    // sorted column of the live and the period grid; "Grille classement",
    // "GrilleCumul classement": sorted the second way (descending).
    int GrilleColonne = 0;
    bool GrilleClassement = true;
    int GrilleCumulColonne = 0;
    bool GrilleCumulClassement = true;
    // "Splitter": the height of the lower panel (journal and maintenance).
    int Splitter = 260;
    // "Archivage_Start", "Archivage_Stop": the journal's and maintenance's
    // dates, local Unix seconds; default: the moment they are read.
    qint64 ArchivageStart = 0;
    qint64 ArchivageStop = 0;
    // "Serveurs période complète": the whole history rather than the dates.
    bool PeriodeComplete = true;
    // The three alerts' settings (the servers' alert is on this page; the
    // downloads and podcasts pages edit theirs here too).
    TReglagesAlertes Alertes;
    // The "Courbes" page: charts, graph files, archive and web upload.
    TReglagesGraphiques Graphiques;
};

// The configuration keys above, the alerts' and the graphs' included (not the host nor the
// password, which the shell fills in from the settings file).
TClesConfiguration ClesConfigurationAudience(TReglagesAudience &r);

} // namespace ondi
