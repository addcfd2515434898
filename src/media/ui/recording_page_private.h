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

// Captions that the translated-text table has no number for.
inline const QString kLegendeSources = QStringLiteral("Sources d'enregistrement");
inline const QString kLegendeType = QStringLiteral("Source :");
inline const QString kLegendePeripherique = QStringLiteral("Périphérique :");
inline const QString kLegendeEntree = QStringLiteral("Entrée :");
inline const QString kLegendeEchantillonnage = QStringLiteral("Echantillonnage :");
inline const QString kLegendeEmissions = QStringLiteral("Enregistrement des émissions");
inline const QString kLegendeEmission = QStringLiteral("Emission :");
inline const QString kLegendeEnregistrer = QStringLiteral("Enregistrer cette émission");
inline const QString kLegendeRepertoire = QStringLiteral("Répertoire :");
inline const QString kLegendeNom = QStringLiteral("Nom :");
inline const QString kLegendeOptionFTP = QStringLiteral("Podcaster cette émission sur le serveur FTP");
inline const QString kLegendeOptionRepertoire = QStringLiteral("Répertoire FTP :");
inline const QString kLegendeOptionNom = QStringLiteral("Nom FTP :");
inline const QString kLegendeDelai = QStringLiteral("Délai :");
inline const QString kLegendeHeures = QStringLiteral("heures");
inline const QString kLegendeChoisir = QStringLiteral("...");
inline const QString kLegendeOuvrir = QStringLiteral("Ouvrir");
inline const QString kNomChoisir = QStringLiteral("Choisir le répertoire d'enregistrement");
inline const QString kNomOuvrir = QStringLiteral("Ouvrir le répertoire d'enregistrement");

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
