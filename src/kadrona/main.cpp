/*
 * Passes the command line to programm and returns its result as the exit code.
 */
#include "kadrona/start.h"

int main(int argc, char** argv) { return kadrona::programm(argc, argv); }
