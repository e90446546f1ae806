// STRIPTAG: writes beside every selected file a plain-text copy with the
// markup removed. The entry prepares the run, reads the configuration,
// runs the counting pass and the processing pass, and ends through end_run.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/exit_reason.h"
#include "base/formatting.h"
#include "base/options.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "base/usage.h"
#include "base/walk.h"
#include "lib/generic7.h"
#include "platform/charset.h"
#include "platform/console.h"
#include "platform/file_io.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "striptag/convert.h"
#include "striptag/manifest.h"

namespace {

// Writes the command line into the accounting file, each argument after a
// blank, a lone "|" quoted so that it cannot be read as a pipe.
void echo_command_line(const std::vector<char*>& args) {
  std::FILE* acct = option_values.acct_file;
  if (!acct) return;
  for (const char* arg : args) {
    if (std::string(arg) == "|")
      std::fputs(" \"|\"", acct);
    else
      std::fprintf(acct, " %s", arg);
  }
  std::fputc('\n', acct);
}

// A start path is walked with a trailing separator, a drive letter in
// upper case.
void normalise_start_path(std::string& path) {
  if (path.empty() || path.back() != platform::kPathSep) path += platform::kPathSep;
  if (platform::has_drive_letter(path))
    path[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
}

void walk_all_start_paths() {
  for (std::string& path : option_values.path_list) {
    normalise_start_path(path);
    walk_tree(path);
  }
}

bool counting_pass_wanted() { return !settings.immediate && settings.output != 0; }

void run_counting_pass() {
  std::fputs("\nCounting files: ", stderr);
  walk_all_start_paths();
}

void report_counting_pass() {
  if (settings.auto_width) {
    settings.width = run_totals.longest_path + 2;
    std::fprintf(stderr, "\r  Maximum path length found is %d, -w %d installed\n",
                 static_cast<int>(run_totals.longest_path), settings.width);
  }
  std::fprintf(stderr, "\r%7ld files to process,  %s bytes\n",
               static_cast<long>(run_totals.files_counted),
               group_thousands(static_cast<std::int64_t>(run_totals.bytes_counted)).c_str());
}

// An output on the floppy drives A: or B: needs its free space checked
// before the run writes anything; paths without a drive letter (all POSIX
// paths, standard output) have no such drive.
void check_output_drive() {
  if (settings.output == 0 || !platform::has_drive_letter(option_values.output_name)) return;
  if (option_values.output_drive == 0 || option_values.output_drive == 1)
    disk_free_bytes(static_cast<char>('A' + option_values.output_drive));
}

// The exact arguments "--help" and "--version" are answered before any
// configuration is read, so that asking writes no file anywhere: "--help"
// shows the pages of "-?" (exit code 5), "--version" one line (exit code 0,
// or WRITE_ERROR when standard output cannot take it). Any other "--" name,
// "--ver" among them, goes through the long-option table.
void answer_help_or_version(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) print_program_usage();
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("STRIPTAG %s\n", SUITE_VERSION);
      if (std::fflush(stdout) != 0) {
        std::fputs("\nCan't write standard output\n", stderr);
        std::exit(WRITE_ERROR);
      }
      std::exit(NORMAL_EXIT);
    }
  }
}

int run(int given_argc, char** given_argv) {
  // Every argument as UTF-8, the text of every name inside the program.
  platform::Utf8Arguments utf8(given_argc, given_argv);
  const int argc = utf8.argc();
  char** argv = utf8.argv();
  platform::order_console_streams();
  std::string program = platform::program_path(argv[0]);
  std::vector<char*> args(argv, argv + argc);
  args[0] = &program[0];
  args.push_back(nullptr);

  platform::make_write_signals_failures();
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  platform::console_begin_keys();
  install_break_handler();
  apply_startup_defaults();
  alloc_conversion_buffers();
  answer_help_or_version(argc, argv);
  parse_options(argc, args.data(), settings);
  args.pop_back();
  echo_command_line(args);
  open_manifest();

  if (option_values.file_spec_list.empty()) option_values.file_spec_list.push_back("*.*");
  if (option_values.path_list.empty()) add_start_path(platform::current_directory());
  volume_kind = platform::volume_kind(option_values.path_list.front());

  const bool counted = counting_pass_wanted();
  if (counted)
    run_counting_pass();
  else
    settings.auto_width = 0;
  run_totals.counting_pass = 0;
  if (counted) report_counting_pass();

  check_output_drive();
  if (option_values.acct_file)
    std::fprintf(option_values.acct_file, " Initial directory: %s\n",
                 option_values.path_list.front().c_str());
  walk_all_start_paths();

  if (write_failed) end_run(WRITE_ERROR);
  if (read_failed) end_run(READ_ERROR);
  end_run(NORMAL_EXIT);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("\nnot enough memory for the run\n", stderr);
    end_run(INSUFFICIENT_MEMORY);
  }
}
