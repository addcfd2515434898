// The advertisers' web access on the advertising configuration page: the
// address of the script "phppublicites.php" and the key it checks, the
// buttons that send the report at once ("Forcer màj") or send everything
// again ("Tout renvoyer"), the script button and the journal of the sends.
#pragma once

#include <QGroupBox>

#include "foundation/script_request.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QUrl;

namespace ondi {

class TRapportPublicitesWeb;

class TGroupeAccesWebPublicites final : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TGroupeAccesWebPublicites)

public:
    // The report core must outlive the group.
    explicit TGroupeAccesWebPublicites(TRapportPublicitesWeb &rapport, QWidget *parent = nullptr);

    // The handlers, wired to their controls; callable as the controls would.
    // The URL or the key changed (by the user: into the report's settings);
    // the buttons follow the tool, the URL, the key and the send running.
    void Publicites_AccesWeb_URLChange();
    // complet: "Tout renvoyer", which asks first.
    void Publicites_AccesWeb_ForcerMAJClick(bool complet);
    void Publicites_AccesWeb_PHPClick();
    void Publicites_AccesWeb_JournalChange();
    void Publicites_AccesWeb_Journal_ViderClick();

    // The report's settings into the edits (after the configuration is read).
    void ChargerReglages();

    QLineEdit *Publicites_AccesWeb_URL = nullptr;
    QLineEdit *Publicites_AccesWeb_Cle = nullptr;
    QPushButton *Publicites_AccesWeb_URLTest = nullptr;
    QPushButton *Publicites_AccesWeb_ForcerMAJ = nullptr;
    QPushButton *Publicites_AccesWeb_ToutRenvoyer = nullptr;
    QPushButton *Publicites_AccesWeb_PHP = nullptr;
    QPlainTextEdit *Publicites_AccesWeb_Journal = nullptr;
    QPushButton *Publicites_AccesWeb_Journal_Vider = nullptr;

signals:
    // The script for the viewer.
    void afficherScript(const TDemandeScript &demande);

private:
    TRapportPublicitesWeb &m_rapport;
    bool m_chargement = false;
};

} // namespace ondi
