// The journal of the recordings and uploads, with its "&Vider".
#include "media/ui/podcast_page.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ui/caption_table.h"
#include "foundation/ui/page_widgets.h"

namespace ondi {

namespace {

// The numbers of the page's texts.
constexpr int kTexteJournal = 358;
// The "&Vider" of the downloads journal, the same button here.
constexpr int kTexteVider = 853;

} // namespace

// Builds the page without a parent. Until a host gives it one, the destructor of TPagePodcasts
// still owns it and deletes it.
QWidget *TPagePodcasts::construireJournal()
{
    auto *page = new QWidget;
    TLegendes &textes = TLegendes::Pour(page);
    textes.Legende(page, kTexteJournal);
    m_journal = new QPlainTextEdit;
    m_journal->setObjectName(QStringLiteral("Podcast_Journal"));
    m_journal->setReadOnly(true);
    textes.Nom(m_journal, kTexteJournal);
    m_journalVider = textes.Legende(Bouton(QStringLiteral("Podcast_JournalVider"), {}), kTexteVider);
    // The field starts empty and no textChanged has fired yet, so the button's first state is set
    // by hand.
    m_journalVider->setEnabled(false);
    connect(m_journal, &QPlainTextEdit::textChanged, this, &TPagePodcasts::Podcast_JournalChange);
    connect(m_journalVider, &QPushButton::clicked, this, &TPagePodcasts::Podcast_JournalViderClick);
    auto *disposition = new QVBoxLayout(page);
    disposition->addWidget(m_journal, 1);
    disposition->addWidget(m_journalVider, 0, Qt::AlignRight);
    textes.Inscrire(page);
    return page;
}

void TPagePodcasts::Podcast_JournalChange()
{
    // Both are QPointers that turn null once a host has destroyed the page, which may happen
    // before this object goes.
    if (m_journal && m_journalVider)
        m_journalVider->setEnabled(!m_journal->document()->isEmpty());
}

void TPagePodcasts::Podcast_JournalViderClick()
{
    if (!m_journal || !m_journalVider)
        return;
    // Clearing emits textChanged, so Podcast_JournalChange runs before this call returns and finds
    // the document empty.
    m_journal->clear();
    m_journalVider->setEnabled(false);
}

} // namespace ondi
