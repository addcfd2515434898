/*
 * Root passes at once; otherwise the answer comes from comparing the gids of known group names
 * with the process's supplementary groups and its effective one. A failed lookup counts as no
 * membership, so errors lead to false.
 */
#include "foundation/platform/privileges.h"

#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace ondi {
namespace {

bool idGroupe(const char *nom, gid_t *gid)
{
    long taille = sysconf(_SC_GETGR_R_SIZE_MAX);
    if (taille <= 0)
        taille = 16384;
    std::vector<char> tampon(static_cast<size_t>(taille));
    group g{};
    group *resultat = nullptr;
    // A group with a huge member list needs a larger buffer.
    for (;;) {
        const int e = getgrnam_r(nom, &g, tampon.data(), tampon.size(), &resultat);
        // Doubling stops at 16 MiB: from 16384 bytes that is ten rounds, after which ERANGE falls
        // through to the failure below.
        if (e == ERANGE && tampon.size() < (1u << 24)) {
            tampon.resize(tampon.size() * 2);
            continue;
        }
        // An unknown group is reported as 0 with a null result, so both must be tested.
        if (e != 0 || !resultat)
            return false;
        *gid = g.gr_gid;
        return true;
    }
}

} // namespace

bool EstAdministrateur()
{
    if (geteuid() == 0)
        return true;
    const int n = getgroups(0, nullptr);
    if (n < 0)
        return false;
    std::vector<gid_t> groupes(static_cast<size_t>(n) + 1);
    const int lus = getgroups(n, groupes.data());
    if (lus < 0)
        return false;
    groupes.resize(static_cast<size_t>(lus));
    // getgroups need not list the effective group itself.
    groupes.push_back(getegid());
    for (const char *nom : {"sudo", "wheel", "admin"}) {
        gid_t gid = 0;
        if (idGroupe(nom, &gid) && std::find(groupes.begin(), groupes.end(), gid) != groupes.end())
            return true;
    }
    return false;
}

} // namespace ondi
