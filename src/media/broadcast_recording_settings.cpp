// The recording settings of each broadcast.
#include "media/broadcast_recording_settings.h"

#include "foundation/database.h"
#include "media/recording_private.h"

namespace ondi {

bool LireReglagesEmission(qint64 id, TReglagesEnregistrementEmission &r)
{
    // A missing row returns before any field is assigned, so the caller's values stay as they
    // were. An exception while the columns are being read can leave only the first ones replaced.
    try {
        Requete q(QStringLiteral("SELECT enregistrement, source, repertoire, nom, podcast, podcast_repertoire, "
                                 "podcast_nom, podcast_delai FROM emissions WHERE id = ?"));
        q.lier(1, id);
        if (!q.suivante())
            return false;
        r.Enregistrement = q.entier(0) != 0;
        r.Source = int(q.entier(1));
        r.Repertoire = q.texte(2);
        r.NomFichier = q.texte(3);
        r.Podcast = q.entier(4) != 0;
        r.RepertoireFTP = q.texte(5);
        r.NomFTP = q.texte(6);
        // A NULL delay becomes 5, the default of the struct; a stored 0 stays 0.
        r.DelaiPodcast = q.estNul(7) ? 5 : int(q.entier(7));
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcEnregistrement).noquote() << "recording settings unreadable:" << e.what();
        return false;
    }
}

void EcrireReglagesEmission(qint64 id, const TReglagesEnregistrementEmission &r)
{
    // The values follow the SET order, where podcast comes after its two texts, unlike in the
    // SELECT above. Any Source other than 1 is stored as 0.
    Executer(QStringLiteral("UPDATE emissions SET enregistrement = ?, source = ?, repertoire = ?, nom = ?, "
                            "podcast_repertoire = ?, podcast_nom = ?, podcast = ?, podcast_delai = ? WHERE id = ?"),
             {r.Enregistrement ? 1 : 0, r.Source == 1 ? 1 : 0, r.Repertoire, r.NomFichier.trimmed(),
              r.RepertoireFTP.trimmed(), r.NomFTP.trimmed(), r.Podcast ? 1 : 0, r.DelaiPodcast, id});
}

void InsererPodcast(TPodcast &p)
{
    Executer(QStringLiteral("INSERT INTO podcasting (etat, date, nom, repertoire_ftp, nom_ftp) VALUES (?, ?, ?, ?, ?)"),
             {p.Etat, p.Date, p.Nom, p.RepertoireFTP, p.NomFTP});
    // The id must be read straight after the insert, before another one replaces it. When the
    // insert throws, p.Id is left unchanged.
    p.Id = DernierIdInsere();
}

} // namespace ondi
