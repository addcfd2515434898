// The seam of the message boxes and file choosers: by default the real Qt
// box and chooser, set up as the page asked (plain text, default and escape
// buttons, a save chooser's suffix, overwrite question and proposed name);
// with a capture in place nothing opens and the page gets the test's answer.
#include "foundation/ui/dialogs.h"
#include "foundation/ui/page_widgets.h"
#include "support/dialog_capture.h"

#include <QApplication>
#include <QFileDialog>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace ondi;

namespace {

// Runs agir on the first modal window that opens, once the event loop turns.
void QuandModal(std::function<void(QWidget *)> agir)
{
    auto *minuteur = new QTimer;
    minuteur->setInterval(10);
    QObject::connect(minuteur, &QTimer::timeout, minuteur, [minuteur, agir] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            minuteur->stop();
            minuteur->deleteLater();
            agir(modal);
        }
    });
    minuteur->start();
}

} // namespace

TEST(Dialogues, TheRealBoxShowsPlainTextWithItsButtonsAndEscapeAnswersTheEscapeButton)
{
    QWidget page;
    QMessageBox::StandardButton defaut = QMessageBox::NoButton;
    Qt::TextFormat format = Qt::AutoText;
    QString texte;
    QuandModal([&](QWidget *modal) {
        auto *boite = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(boite, nullptr);
        texte = boite->text();
        format = boite->textFormat();
        defaut = boite->standardButton(boite->defaultButton());
        QTest::keyClick(boite, Qt::Key_Escape);
    });
    const QString balise = QStringLiteral("<b>Radio</b> & co");
    const auto reponse = Demander(&page, QMessageBox::Question, balise,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
                                  QMessageBox::No);
    EXPECT_EQ(texte, balise);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(defaut, QMessageBox::Yes);
    EXPECT_EQ(reponse, QMessageBox::No);
}

TEST(Dialogues, TheRealSaveChooserProposesItsNameAndAddsTheSuffix)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    QString nomPropose;
    QuandModal([&](QWidget *modal) {
        auto *dialogue = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialogue, nullptr);
        EXPECT_EQ(dialogue->objectName(), QStringLiteral("EnregistrerTest"));
        EXPECT_EQ(dialogue->acceptMode(), QFileDialog::AcceptSave);
        auto *nom = dialogue->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nom, nullptr);
        nomPropose = nom->text();
        nom->setText(QStringLiteral("rapport"));
        QTest::keyClick(nom, Qt::Key_Return);
    });
    TChoixFichier choix;
    choix.dossier = dossier.path();
    choix.fichier = QStringLiteral("propose.csv");
    choix.filtres = {QStringLiteral("CSV (*.csv)")};
    choix.suffixe = QStringLiteral("csv");
    choix.nomObjet = QStringLiteral("EnregistrerTest");
    EXPECT_EQ(ChoisirFichierAEnregistrer(nullptr, choix), dossier.filePath(QStringLiteral("rapport.csv")));
    EXPECT_EQ(nomPropose, QStringLiteral("propose.csv"));
}

// A database copy's chooser imposes its suffix: a name with dots of its own
// (a date) gets it too, one ending in it in any case keeps its spelling.
// The other choosers keep a name with an extension of the operator's own.
TEST(Dialogues, AnImposedSuffixEndsEveryNameTypedInTheRealChooser)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    struct Cas
    {
        const char *tape;
        const char *suffixe;
        bool impose;
        const char *ecrit;
    };
    const Cas cas[] = {
        {"copie", "db", true, "copie.db"},
        {"copie du 18.12.2026", "db", true, "copie du 18.12.2026.db"},
        {"copie.DB", "db", true, "copie.DB"},
        {"copie.db.bak", "db", true, "copie.db.bak.db"},
        {"rapport v1.2", "csv", false, "rapport v1.2"},
        {"rapport", "csv", false, "rapport.csv"},
    };
    for (const Cas &c : cas) {
        QuandModal([&](QWidget *modal) {
            auto *dialogue = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialogue, nullptr);
            auto *nom = dialogue->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(nom, nullptr);
            nom->clear();
            QTest::keyClicks(nom, QString::fromUtf8(c.tape));
            QTest::keyClick(nom, Qt::Key_Return);
        });
        TChoixFichier choix;
        choix.dossier = dossier.path();
        choix.suffixe = QString::fromUtf8(c.suffixe);
        choix.suffixeImpose = c.impose;
        EXPECT_EQ(ChoisirFichierAEnregistrer(nullptr, choix), dossier.filePath(QString::fromUtf8(c.ecrit))) << c.tape;
    }
}

// The question about a file already there names the file the copy would
// replace, the suffix given: No leaves the chooser open on the name typed.
TEST(Dialogues, TheOverwriteQuestionIsAskedOfTheFileWithTheImposedSuffix)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    QFile existant(dossier.filePath(QStringLiteral("copie du 18.12.2026.db")));
    ASSERT_TRUE(existant.open(QIODevice::WriteOnly));
    existant.close();
    QString question;
    bool resteOuvert = false;
    QuandModal([&](QWidget *modal) {
        auto *dialogue = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialogue, nullptr);
        auto *nom = dialogue->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nom, nullptr);
        QuandModal([&](QWidget *boite) {
            auto *message = qobject_cast<QMessageBox *>(boite);
            ASSERT_NE(message, nullptr);
            question = message->text();
            QTest::keyClick(message, Qt::Key_Escape);
        });
        nom->clear();
        QTest::keyClicks(nom, QStringLiteral("copie du 18.12.2026"));
        QTest::keyClick(nom, Qt::Key_Return);
        resteOuvert = dialogue->isVisible();
        dialogue->reject();
    });
    TChoixFichier choix;
    choix.dossier = dossier.path();
    choix.suffixe = QStringLiteral("db");
    choix.suffixeImpose = true;
    EXPECT_TRUE(ChoisirFichierAEnregistrer(nullptr, choix).isEmpty());
    EXPECT_TRUE(question.contains(QStringLiteral("copie du 18.12.2026.db"))) << question.toStdString();
    EXPECT_TRUE(resteOuvert);
}

TEST(Dialogues, ACaptureAnswersInsteadOfTheBoxesAndRecordsWhatWasAsked)
{
    QWidget page;
    {
        test::DialoguesCaptures dialogues;
        // Unanswered: a box answers its escape button, else its refusal.
        EXPECT_FALSE(ConfirmerParBoite(&page, QStringLiteral("Supprimer ?")));
        EXPECT_EQ(Demander(&page, QMessageBox::Warning, QStringLiteral("Sauver ?"),
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel),
                  QMessageBox::Cancel);
        Informer(&page, QStringLiteral("Fait"));
        EXPECT_EQ(ChoisirDossier(&page, QStringLiteral("Dossier"), QStringLiteral("/tmp")), QString());

        dialogues.RepondreToujours(QMessageBox::Yes);
        dialogues.ChoisirToujours(QStringLiteral("/tmp/choisi"));
        EXPECT_TRUE(ConfirmerParBoite(&page, QStringLiteral("Encore ?")));
        EXPECT_EQ(ChoisirFichierAOuvrir(&page, QStringLiteral("Ouvrir"), QStringLiteral("/tmp"),
                                        QStringLiteral("MP3 (*.mp3);;* (*)")),
                  QStringLiteral("/tmp/choisi"));

        EXPECT_EQ(dialogues.Textes(),
                  (QStringList{QStringLiteral("Supprimer ?"), QStringLiteral("Sauver ?"), QStringLiteral("Fait"),
                               QStringLiteral("Encore ?")}));
        ASSERT_EQ(dialogues.boites.size(), 4);
        EXPECT_EQ(dialogues.boites[0].parent, &page);
        EXPECT_EQ(dialogues.boites[0].boite.defaut, QMessageBox::Yes);
        EXPECT_EQ(dialogues.boites[2].boite.icone, QMessageBox::Information);
        ASSERT_EQ(dialogues.choix.size(), 2);
        EXPECT_EQ(dialogues.choix[0].choix.mode, TChoixFichier::Mode::Dossier);
        EXPECT_EQ(dialogues.choix[1].choix.filtres,
                  (QStringList{QStringLiteral("MP3 (*.mp3)"), QStringLiteral("* (*)")}));
    }
    // Gone with the capture: the program's seam is the real one again.
    EXPECT_EQ(dynamic_cast<test::DialoguesCaptures *>(&Dialogues()), nullptr);
}
