/*
 * Hands the process arguments to runInstaller and returns its exit code.
 */
#include "kvr/app/entry/Startup.h"

int main(int argc, char** argv) { return kvr::app::entry::runInstaller(argc, argv); }
