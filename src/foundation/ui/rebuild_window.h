// The only window of a rebuild start: a small clock turns while the database
// file is compacted; then the program starts again with "/M".
#pragma once

#include <QWidget>

namespace ondi {

class TFicheReconstruction final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFicheReconstruction)

public:
    explicit TFicheReconstruction(const QString &cheminBDD, QWidget *parent = nullptr);

    // Opens the database and starts the compaction.
    void demarrer();

protected:
    void paintEvent(QPaintEvent *evenement) override;

private:
    void termine(bool reussi);

    QString m_cheminBDD;
    bool m_ouverte = false;
    int m_phase = 0;
};

} // namespace ondi
