// Test doubles for the hooks the shared code calls in its host program.
// Unit tests link them instead of the programs' own definitions.
#ifndef TESTS_TEST_HOOKS_H_
#define TESTS_TEST_HOOKS_H_

#include <string>
#include <utility>
#include <vector>

/// Thrown by the test fatal_exit with the reason it was given.
struct FatalExit {
  int reason;
};

/// Thrown by the test end_run with the reason it was given.
struct RunEnded {
  int reason;
};

/// (directory, name) of every convert_file call, in order (base tests).
extern std::vector<std::pair<std::string, std::string>> converted_files;

#endif  // TESTS_TEST_HOOKS_H_
