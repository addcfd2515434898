/*
 * Declares the shell's entry point, taking the usual argc and argv.
 */
#pragma once
namespace ondi::shell {
int Principal(int argc, char **argv);
}
