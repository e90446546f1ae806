// repsift: culls the metadata lines of a forensic HTML report to the items
// the user asks for.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/charset.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "repsift/report.h"
#include "sift/sift_io.h"

namespace {

// The source path shown by the help, relative to the project so that the
// text does not depend on where it was built.
constexpr const char* kMainSource = "repsift/repsift.cc";

[[noreturn]] void show_help() {
  std::printf("\nLast update: %s, %s\n", __DATE__, __TIME__);
  std::fputs(
      "Missing command line item(s)\n\n"
      "program_name  x-ways_html_report_2_process \"up_to_10_metadata_strings_to_search_for\"   "
      "OR\n"
      "program_name  x-ways_html_report_2_process  file_containing_strings_to_process\n"
      "\nThis program will work on the X_Ways report.html file\n"
      "Which has an html line labelled Metadata:\n"
      "\n\n\t\tHit return to continue",
      stdout);
  // Waits for Return; with standard input at its end it goes on.
  std::fflush(stdout);
  std::getchar();
  std::fputs(
      "\n\n\n\nLike the colsiftprocessing program it finds the metadata line AND\n"
      "parses that line to search for the strings the user inputs on the command line.\n"
      "\nOnce it finds the metadata line it creates new lines for each field located.\n"
      "Thus a metdata html line with many many fields, \n"
      "can be culled to individually selected metadata items.\n"
      "\nSubsequently eliminating all the unnecessary \n"
      "and superfluous data within large metadata items.\n",
      stdout);
  std::printf("\nLast compiled: %s %s, %s\n", __DATE__, __TIME__, kMainSource);
  std::exit(1);
}

int sift(int argc, char** argv, std::string* input_path) {
  std::string& input = *input_path;
  std::FILE* in = open_sift_input(argv[1], &input);
  // The output is written in the report's encoding; a Unicode report is
  // matched as UTF-8, and so are the strings typed for it.
  LineReader reader(in);
  const TextEncoding encoding = reader.encoding();

  // A strings file is read before the output is created, so that one that
  // cannot be read leaves no empty output behind; its contents are shown
  // once the output exists.
  const std::string second = argv[2];
  const bool strings_file = platform::path_exists(second);
  std::vector<std::string> requests;
  if (strings_file) {
    const bool ok =
        read_list_file(second, [&](std::FILE* f) { return read_strings_file(f, &requests); });
    if (!ok) {
      std::printf("\ncan't read strings file %s\n", platform::console_text(second).c_str());
      return 1;
    }
  } else {
    std::vector<std::string> items(argv + 2, argv + argc);
    // The arguments are UTF-8; a list that is no Unicode file is in the
    // system's own character set.
    if (encoding == TextEncoding::kBytes) {
      for (std::string& item : items) item = platform::utf8_to_system_text(item);
    }
    requests = requests_from_args(items);
  }

  std::string output;
  bool to_empty = false;
  std::FILE* out = create_sift_output(input, &output, encoding, &to_empty);

  if (strings_file) {
    std::printf("\n%s contains\n\n", platform::console_text(second).c_str());
    for (const std::string& request : requests) std::printf("Reading %s\n", request.c_str());
  }
  const bool all_mode = second == "--ALL";
  if (all_mode) std::fputs("Processing ALL Metadata in file\n", stdout);

  // Each line is sifted where the reader holds it.
  BlockWriter writer(out);
  writer.begin_text(encoding);
  writer.write_on_thread(to_empty);
  char* line = nullptr;
  std::size_t size = 0;
  LineReader::Status status;
  while ((status = reader.next_in_place(&line, &size)) == LineReader::kLine) {
    check_interrupt();
    if (size < kMinLineLength) continue;
    sift_line(requests, all_mode, std::string_view(line, size), &writer);
    if (writer.failed()) exit_write_failed(output);
  }
  if (status == LineReader::kError) exit_read_failed(input);
  if (!writer.flush(reader.odd_byte())) exit_write_failed(output);

  return finish_sift_run(in, out, output);
}

}  // namespace

int main(int argc, char** argv) {
  return run_sift_program(argc, argv, "repsift", SUITE_VERSION, show_help, sift);
}
