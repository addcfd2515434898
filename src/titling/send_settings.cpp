/*
 * Binds the send queue's own address and delay fields to named keys, so loading or saving settings
 * works on the live queue.
 */
#include "titling/send_settings.h"

#include "titling/send_queue.h"

namespace ondi {

TClesConfiguration ClesConfigurationEnvoi(TFileEnvoi &file)
{
    TClesConfiguration cles;
    cles.push_back(CleTexte(QStringLiteral("URL Envoi"), file.URLEnvoi, {}, true));
    // The default comes before the two bounds; swapping the bounds would still compile.
    cles.push_back(CleEntiere(QStringLiteral("URL Décalage"), file.Decalage, kDecalageEnvoiURLDefaut,
                              kDecalageEnvoiURLMin, kDecalageEnvoiURLMax));
    return cles;
}

} // namespace ondi
