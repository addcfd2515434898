// Random but reproducible advertising situations for the planner: campaigns
// with random weekdays, hours, quantities and periods, self-promotions,
// broadcasts without ads, spots already aired this morning and rows of an
// earlier plan, all drawn from one seed.
#pragma once

#include "advertising/ad_planner.h"
#include "plan_checker.h"
#include "support/local_time.h"

#include <cstdint>
#include <random>

namespace ondi::verif {

struct TScenario
{
    TReglagesPlan Reglages;
    TEtatPub Etat;
};

TScenario ScenarioAleatoire(std::uint32_t graine);

// Replaces the advertising tables and the broadcasts of the open database
// with the scenario's (the rows keep their ids).
void EcrireEtat(const TEtatPub &etat);

// The planner's settings for the checker's.
TReglagesCalculPublicites ReglagesPlanificateur(const TReglagesPlan &reglages);

// A random source that gives the same answers on every platform for one
// seed (mt19937's raw output is fixed by the standard; its distributions
// are not).
TAleatoire AleatoireReproductible(std::uint32_t graine);

// Local Unix seconds of a date and time.
inline constexpr auto &Moment = test::UnixLocal;

} // namespace ondi::verif
