// Reading the named streams of a directory: privileges and enumeration.
#include <cstdio>
#include <string>
#include <vector>

#include "base/exit_reason.h"
#include "base/run_state.h"
#include "base/streams.h"

namespace {

// The source reference that the messages of this module carry.
constexpr const char* kSource = "stream_list.cc";

// Prints the message number, this module's name and `what`, then the advice to rerun. end_run does
// not return, so neither does this function.
[[noreturn]] void privilege_failure(int number, const char* what) {
  std::printf("\n%d %s %s", number, kSource, what);
  std::printf("\nTry using the -S option and rerun program\n\n");
  end_run(READ_ERROR);
}

}  // namespace

std::vector<StreamEntry> stream_table;

// Only kDone returns; each failure case calls privilege_failure, which never returns, so the cases
// need no break.
void check_privilege_step(platform::PrivilegeStep step) {
  switch (step) {
    case platform::PrivilegeStep::kDone:
      return;
    case platform::PrivilegeStep::kTokenOpenFailed:
      privilege_failure(222, "Token open error");
    case platform::PrivilegeStep::kBackupLookupFailed:
      privilege_failure(231, "Privilege error");
    case platform::PrivilegeStep::kRestoreLookupFailed:
      privilege_failure(238, "LookupPrivilegeValue error");
  }
}

// Asks the platform to enable the privileges, then passes its answer to check_privilege_step.
void enable_backup_privileges() { check_privilege_step(platform::enable_backup_privileges()); }

// kComplete keeps the table as the platform filled it. kNotOpened empties it silently.
// kHeaderFailed keeps the entries found before the break. kNameFailed appends one empty entry.
// Both failures set read_failed. For example, a name failure after three streams returns 4.
int take_stream_listing(platform::StreamListing outcome, std::vector<StreamEntry>& table) {
  switch (outcome) {
    case platform::StreamListing::kComplete:
      break;
    case platform::StreamListing::kNotOpened:
      table.clear();
      break;
    case platform::StreamListing::kHeaderFailed:
      std::printf("\n%d %s Alt Data Read error", 77, kSource);
      read_failed = true;
      break;
    case platform::StreamListing::kNameFailed:
      // The stream is there, its name is not known: it still gets a record.
      std::printf("\n%d", 125);
      table.emplace_back();
      read_failed = true;
      break;
  }
  return static_cast<int>(table.size());
}

int list_streams(const std::string& path, std::vector<StreamEntry>& table) {
  // The privileges are enabled before every listing; a refusal ends the run before any stream is
  // read.
  enable_backup_privileges();
  return take_stream_listing(platform::list_directory_streams(path, &table), table);
}
