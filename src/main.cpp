/*
 * Passes the command line unchanged to Principal, whose result becomes the exit code.
 */
#include "shell/ui/entry.h"

int main(int argc, char **argv)
{
    return ondi::shell::Principal(argc, argv);
}
