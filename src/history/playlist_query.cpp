#include "history/playlist_query.h"

#include "foundation/database.h"

#include <algorithm>
#include <cstdlib>

namespace ondi {

namespace {

QString cle(int champ, bool descendant)
{
    return NomChampPlaylist(champ)
        + (descendant ? QStringLiteral(" COLLATE NOCASE DESC") : QStringLiteral(" COLLATE NOCASE ASC"));
}

bool champConnu(int champ)
{
    return champ >= 0 && champ < kNombreColonnesPlaylist;
}

QString valeur(const QList<TLignePlaylist> &lignes, int ligne, int champ)
{
    if (ligne < 0 || ligne >= lignes.size() || !champConnu(champ) || champ >= lignes[ligne].size())
        return {};
    return lignes[ligne][champ];
}

QList<int> enOrdre(QList<int> selection)
{
    std::sort(selection.begin(), selection.end());
    selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
    return selection;
}

// The rows after depart, wrapping, depart last.
template<typename Test> std::optional<int> parcourir(int nombre, int depart, Test &&test)
{
    if (nombre <= 0)
        return std::nullopt;
    depart = qBound(0, depart, nombre - 1);
    for (int pas = 1; pas <= nombre; ++pas) {
        const int ligne = (depart + pas) % nombre;
        if (test(ligne))
            return ligne;
    }
    return std::nullopt;
}

} // namespace

QString ConstruireOrdrePlaylist(QList<TChampTri> &champs, int champTrie, bool descendant)
{
    if (!champConnu(champTrie))
        return {};
    QStringList cles{cle(champTrie, descendant)};
    QList<int> suivants; // positions
    for (int p = 0; p + 1 < champs.size(); ++p)
        if (champs[p].Champ != champTrie && champConnu(champs[p].Champ))
            suivants.append(p);
    std::stable_sort(suivants.begin(), suivants.end(),
                     [&](int a, int b) { return std::abs(champs[a].Rang) < std::abs(champs[b].Rang); });

    for (TChampTri &c : champs)
        if (c.Champ == champTrie)
            c.Rang = descendant ? -1 : 1;
    int rang = 2;
    for (int p : suivants) {
        TChampTri &c = champs[p];
        const bool desc = c.Rang < 0;
        cles.append(cle(c.Champ, desc));
        c.Rang = desc ? -rang : rang;
        ++rang;
    }
    return cles.join(QStringLiteral(", "));
}

QString RequetePlaylist(const QString &ordre)
{
    QStringList colonnes;
    for (int j = 0; j < kNombreColonnesPlaylist; ++j)
        colonnes.append(j == kColonneId ? QStringLiteral("T1.id AS id") : NomChampPlaylist(j));
    QString sql = QStringLiteral("SELECT ") + colonnes.join(QStringLiteral(", "))
        + QStringLiteral(" FROM diffusion_playlist_titres AS T1 LEFT JOIN diffusion_playlist_artistes ON "
                         "diffusion_playlist_artistes.id=artiste_id");
    if (!ordre.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + ordre;
    return sql;
}

QList<TLignePlaylist> ChargerPlaylist(const QString &ordre)
{
    QList<TLignePlaylist> lignes;
    Requete requete(RequetePlaylist(ordre));
    while (requete.suivante()) {
        TLignePlaylist ligne;
        ligne.reserve(kNombreColonnesPlaylist);
        for (int j = 0; j < kNombreColonnesPlaylist; ++j)
            ligne.append(requete.texte(j));
        lignes.append(ligne);
    }
    return lignes;
}

TLignePlaylist NouvelleLignePlaylist(const TNouveauTitre &titre)
{
    TLignePlaylist ligne(kNombreColonnesPlaylist);
    ligne[kColonneId] = QString::number(titre.Id);
    ligne[kColonneArtisteId] = QString::number(titre.ArtisteId);
    ligne[kColonneTitre] = titre.Titre;
    ligne[kColonneArtiste] = titre.Artiste;
    ligne[kColonneNom] = titre.Nom;
    ligne[kColonnePrenom] = titre.Prenom;
    ligne[kColonneIntroTiming] = QStringLiteral("0");
    ligne[kColonneGenre] = QStringLiteral("CHT");
    ligne[kColonneSupport] = QStringLiteral("F");
    ligne[kColonneRondelle] = QStringLiteral("1");
    ligne[kColonnePiste] = QStringLiteral("0");
    return ligne;
}

qint64 IdLignePlaylist(const QList<TLignePlaylist> &lignes, int colonne, int ligne)
{
    if (colonne != kColonneId && colonne != kColonneArtisteId)
        return -1;
    if (ligne < 0 || ligne >= lignes.size())
        return -1;
    bool ok = false;
    const qint64 id = valeur(lignes, ligne, colonne).toLongLong(&ok);
    return ok ? id : -1;
}

QList<qint64> ListerIdsSelection(const QList<TLignePlaylist> &lignes, const QList<int> &selection, int colonne,
                                 qint64 exclu)
{
    QList<qint64> ids;
    for (int ligne : enOrdre(selection)) {
        const qint64 id = IdLignePlaylist(lignes, colonne, ligne);
        if (id <= 0 || id == exclu)
            continue;
        if (colonne == kColonneArtisteId && ids.contains(id))
            continue;
        ids.append(id);
    }
    return ids;
}

bool SelectionMultiArtistes(const QList<TLignePlaylist> &lignes, const QList<int> &selection)
{
    return ListerIdsSelection(lignes, selection, kColonneArtisteId).size() > 1;
}

QStringList LireLignePlaylist(const QList<TLignePlaylist> &lignes, const QList<int> &champs, int ligne)
{
    QStringList textes;
    const bool existe = ligne >= 0 && ligne < lignes.size();
    for (int champ : champs)
        textes.append(existe && champConnu(champ) ? TexteColonne(valeur(lignes, ligne, champ), champ) : QString());
    return textes;
}

QString MinusculesRecherche(const QString &texte)
{
    QString resultat = texte;
    for (QChar &c : resultat)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return resultat;
}

QString AiguilleRecherche(const QString &texte)
{
    return MinusculesRecherche(texte).trimmed();
}

bool CorrespondRecherche(const QString &aiguille, const QString &texteAffiche)
{
    return !aiguille.isEmpty() && MinusculesRecherche(texteAffiche).contains(aiguille);
}

bool CorrespondFrappe(const QString &caractere, const QString &texteAffiche)
{
    return !caractere.isEmpty() && MinusculesRecherche(texteAffiche).startsWith(MinusculesRecherche(caractere));
}

bool FrappeAutorisee(int colonne)
{
    return champConnu(colonne) && colonne != kColonneIntroTiming && colonne != kColonneDuree
        && colonne != kColonneRondelle && colonne != kColonnePiste;
}

std::optional<TTrouvaille> RechercherPlaylist(const QList<TLignePlaylist> &lignes, const QList<int> &colonnes,
                                              int depart, const QString &texte)
{
    const QString aiguille = AiguilleRecherche(texte);
    if (aiguille.isEmpty())
        return std::nullopt;
    int colonneTrouvee = -1;
    const auto ligne = parcourir(int(lignes.size()), depart, [&](int l) {
        for (int i = 0; i < colonnes.size(); ++i)
            if (CorrespondRecherche(aiguille, TexteColonne(valeur(lignes, l, colonnes[i]), colonnes[i]))) {
                colonneTrouvee = i;
                return true;
            }
        return false;
    });
    if (!ligne)
        return std::nullopt;
    return TTrouvaille{*ligne, colonneTrouvee};
}

std::optional<int> RechercherFrappePlaylist(const QList<TLignePlaylist> &lignes, int colonne, int depart,
                                            const QString &caractere)
{
    if (caractere.isEmpty() || !FrappeAutorisee(colonne))
        return std::nullopt;
    return parcourir(int(lignes.size()), depart, [&](int l) {
        return CorrespondFrappe(caractere, TexteColonne(valeur(lignes, l, colonne), colonne));
    });
}

QString TextePressePapiersPlaylist(const QList<TLignePlaylist> &lignes, const QList<int> &selection)
{
    QStringList textes;
    for (int ligne : enOrdre(selection)) {
        if (ligne < 0 || ligne >= lignes.size())
            continue;
        const QString artiste = valeur(lignes, ligne, kColonneArtiste);
        const QString titre = valeur(lignes, ligne, kColonneTitre);
        textes.append(artiste == u"*" ? titre : artiste + QStringLiteral(" - ") + titre);
    }
    return textes.join(QStringLiteral("\r\n"));
}

} // namespace ondi
