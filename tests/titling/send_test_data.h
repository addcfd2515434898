// A send of the title with every field filled in, shared by the tests of
// the post on the fake peer and of the companion script under PHP's server.
#pragma once

#include "support/local_time.h"
#include "titling/send_queue.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <optional>

namespace ondi::test {

// Monday 14 December 2026, 10:00 local time; the song is found in the
// playlist with all its details.
inline TParametresEnvoiURL parametresComplets(const QString &url)
{
    TParametresEnvoiURL p;
    p.URL = url;
    p.Code = QStringLiteral("ABC123");
    p.NomRadio = QStringLiteral("Radio Café");
    p.Version = QStringLiteral("5.1.0.12");
    p.Envoi.Date = UnixLocal(2026, 12, 14, 10, 0);
    p.Envoi.TitreAffiche = QStringLiteral("Nina Simone - Feeling Good & <live>");
    p.Envoi.TitreBrut = QStringLiteral("Nina Simone - Feeling Good");
    p.Envoi.DebutTitre = UnixLocal(2026, 12, 14, 9, 58, 30);
    p.Envoi.IdEmission = 7;
    p.Envoi.TitreEmission = QStringLiteral("Matinale");
    p.Envoi.DebutEmission = UnixLocal(2026, 12, 14, 10, 0);
    p.Envoi.FinEmission = UnixLocal(2026, 12, 14, 10, 59, 59);
    p.Prochaine.Nom = QStringLiteral("Journal \"midi\"");
    p.Prochaine.Debut = 1797242400;
    p.Prochaine.Duree = 15;
    p.Horloge = [] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0, 25)); };
    p.RechercheChanson = [](const QString &artiste, const QString &titre) -> std::optional<TChansonAntenne> {
        if (artiste != QStringLiteral("Nina Simone") || titre != QStringLiteral("Feeling Good"))
            return std::nullopt;
        TChansonAntenne c;
        c.Id = 42;
        c.Titre = titre;
        c.ArtisteId = 5;
        c.Alias = artiste;
        c.Nom = QStringLiteral("Simone");
        c.Prenom = QStringLiteral("Nina");
        c.Duree = 173;
        c.Auteur = QStringLiteral("Anthony Newley");
        c.Marque = QStringLiteral("Philips");
        c.Isrc = QStringLiteral("USPR36500123");
        c.Rondelle = 1;
        c.Piste = 3;
        c.Genre = QStringLiteral("CHT");
        c.LibelleGenre = QStringLiteral("Chanson");
        c.Support = QStringLiteral("F");
        return c;
    };
    return p;
}

} // namespace ondi::test
