/*
 * Hands the command line to Execute, whose result becomes the exit status.
 */
#include "commands/root.h"

int main(int argc, char** argv) { return quillet::Execute(argc, argv); }
