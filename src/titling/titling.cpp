#include "titling/titling.h"

namespace ondi {

TTitrage::TTitrage(TListesTitrage &listes, QObject *parent)
    : QObject(parent)
    , Cycle(Sources, Emissions, listes)
    , Envoi(Cycle)
    , Poussee(listes.ServeursDiffusion)
    , Messages(Emissions)
    , m_listes(listes)
{
    Envoi.ProchaineEmission = [this] { return Emissions.ProchaineEmissionEntier(); };
    // A title sent to the web site goes to every enabled broadcast server at
    // the next push, even to those that already show it.
    connect(&Envoi, &TFileEnvoi::ForcerPoussee, &Poussee, &TPousseeServeursDiffusion::ForcerMiseAJour);
    // A deleted title source is forgotten by the broadcasts that used it.
    connect(&m_listes, &TListesTitrage::SourceTitrageSupprimee, this, [this](qint64 id) {
        for (TEvenementPodcastable &emission : Emissions.Emissions) {
            if (emission.SourceTitrage == id)
                emission.SourceTitrage = -1;
        }
        for (TEvenementPodcastable &emission : Emissions.EmissionsEnregistrees) {
            if (emission.SourceTitrage == id)
                emission.SourceTitrage = -1;
        }
    });
}

TTitrage::~TTitrage()
{
    Arreter();
}

void TTitrage::HorlogeEnvoiServeursDiffusionTimer(qint64 maintenant)
{
    Envoi.Filtres = m_listes.ModificationsTitrage.elements;
    Envoi.Executer(maintenant);
    Poussee.TopHorloge(Cycle.TitreEnCours);
}

void TTitrage::Arreter()
{
    Poussee.Arreter();
    ArreterThread(Envoi.ThreadEnvoiURL, true);
    Messages.HorlogeMessages.stop();
    ArreterThread(Messages.ThreadMessages, true);
    Sources.ArreterTout();
    for (auto &slot : Emissions.ThreadsEvenement)
        ArreterThread(slot, true);
}

} // namespace ondi
