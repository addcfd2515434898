// What the two panels of the page "Enregistrement" share: delays, captions
// and small control makers. Private to the page's files.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QString>

namespace ondi::page_enregistrement {

inline constexpr int kTexteTester = 334;
inline constexpr int kDelaiSauvegardeMs = 2000;
inline constexpr int kDelaiMax = 164;
inline constexpr int kDelaiVide = 5;
inline constexpr int kDelaiPropose = 3;

// The numbers of the page's texts.
inline constexpr int kTexteSources = 304;
inline constexpr int kTexteType = 305;
inline constexpr int kTextePeripherique = 306;
inline constexpr int kTexteEntree = 307;
inline constexpr int kTexteEchantillonnage = 310;
inline constexpr int kTexteEmissions = 313;
inline constexpr int kTexteEmission = 314;
inline constexpr int kTexteEnregistrer = 315;
inline constexpr int kTexteRepertoire = 317;
inline constexpr int kTexteNom = 318;
inline constexpr int kTexteOptionFTP = 319;
inline constexpr int kTexteOptionRepertoire = 321;
inline constexpr int kTexteOptionNom = 322;
inline constexpr int kTexteDelai = 323;
inline constexpr int kTexteHeures = 324;
inline constexpr int kTexteOuvrir = 325;
inline constexpr int kTexteChoisirRepertoire = 326;
inline constexpr int kTexteOuvrirRepertoire = 327;
// Hints.
inline constexpr int kBulleType = 344;
inline constexpr int kBullePeripherique = 345;
inline constexpr int kBulleEntree = 346;
inline constexpr int kBulleEchantillonnage = 347;
inline constexpr int kBulleBitrate = 348;
inline constexpr int kBulleTester = 349;
inline constexpr int kBulleRepertoire = 350;
inline constexpr int kBulleSource = 351;
inline constexpr int kBulleOptionRepertoire = 352;
inline constexpr int kBulleOptionDelai = 353;
inline constexpr int kTextePage = 416;

inline const QString kLegendeChoisir = QStringLiteral("...");
// The width, in characters, below which the lists of names (devices, inputs,
// broadcasts) do not shrink. A list otherwise keeps its longest name as its
// least width, and one long name would widen the page, and with it every
// page of the window.
inline constexpr int kCaracteresListeNoms = 24;

inline QComboBox *Liste(const QString &nom)
{
    auto *c = new QComboBox;
    c->setObjectName(nom);
    return c;
}

inline QLineEdit *Edition(const QString &nom)
{
    auto *e = new QLineEdit;
    e->setObjectName(nom);
    return e;
}

// The item whose text is t, else the last one.
inline void SelectionnerTexteOuDernier(QComboBox *c, const QString &t)
{
    const int i = c->findText(t);
    c->setCurrentIndex(i >= 0 ? i : c->count() - 1);
}

} // namespace ondi::page_enregistrement
