/*
 * Supplies an entry point that ignores its arguments and returns 0.
 */
#include "shell/entry.h"
namespace ondi::shell {
int Principal(int, char **) { return 0; }
}
