// Whether the process may act for the whole machine.
#pragma once

namespace ondi {

// True when the effective user is root or the process belongs to one of the
// groups that administer a Debian-like system: sudo, wheel or admin.
bool EstAdministrateur();

} // namespace ondi
