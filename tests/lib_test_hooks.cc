/*
 * Makes fatal_exit throw a FatalExit holding its reason, for tests to catch.
 */
#include "lib/generic7.h"
#include "tests/test_hooks.h"

void fatal_exit(int reason) { throw FatalExit{reason}; }
