// colsift: isolates metadata items of an exported, tab-delimited file list
// into columns of their own.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "colsift/field_list.h"
#include "colsift/record.h"
#include "lib/generic7.h"
#include "platform/charset.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "sift/sift_io.h"

// The library ends a run through this hook; colsift has nothing to tidy up.
[[noreturn]] void fatal_exit(int reason) { std::exit(reason); }

namespace {

// The source path shown by the help, relative to the project so that the
// text does not depend on where it was built.
constexpr const char* kMainSource = "colsift/colsift.cc";
constexpr const char* kHelpPage = "colsift.htm";

// Each page waits for Return; with standard input at its end it goes on.
void wait_for_return() {
  std::fputs("\n\n\t\tHit return to continue", stdout);
  std::fflush(stdout);
  std::getchar();
}

[[noreturn]] void show_help() {
  platform::clear_screen(stdout);
  std::fputs(
      "\n\n\nMissing command line item(s)\n\n"
      "Item 1: program name:    colsift.exe\n"
      "Item 2: x-ways_exported_tab_file.txt\n"
      "Item 3: up to ten quoted fields to identify \"OR\"\n"
      "Item 3: text file containing list of fields to identify\n\n"
      "program_name  xways_export_tab_file \"up_to_10_xways_metadata_strings_to_search_for\"\n"
      "program_name  xways_export_tab_file  file_of_metadata_fields_to_extract (1 per line)\n"
      "\n\nThis program will ONLY work on tab delimited file listing created using the\n"
      "X-Ways \"export list\" operation which produces tab delimieted file listings\n"
      "\nAND the metadata column MUST be the last column in the record. \n"
      "Make certain when setting the X_Ways export fields, that the metadata is last field.\n"
      "See the htm help file for complete information\n\n",
      stdout);
  wait_for_return();

  platform::clear_screen(stdout);
  std::fputs(
      "\n\n\n\nThe program finds a string that is within the metadata field, like the string\n"
      "\"Last Printed:\" and isolates it into its own new tab delimited field. \n\n"
      "The resulting file, which is a new filename with _tmp appended\n"
      "can now be easily be brought into a spreadsheet for processing.\n\n"
      "You can check for up to ten strings at once. THE CHECK IS CASE SENSITIVE\n"
      "Quote \"each one\" as seperate item on command line. \"it should be Quoted:\"\n"
      "\n***** \nIf your metadata field has embedded carriage returns, this program \n"
      "will convert these embedded carriage returns to blanks. This will allow the\n"
      "metadata to be imported to a spreadsheet without problems\n****\n\n"
      "NOTE: The \"link\" metadata-drive-serial # field is located at \n"
      "offset 72 in little-endian in the boot record\n\n",
      stdout);
  wait_for_return();

  platform::clear_screen(stdout);
  std::fputs(
      "\n\n\n\nThe preferred way to locate the fields to isolate is to use\n"
      "a seperate file containing the fields you wish to isolate.\n"
      "\nC:>colsift.exe xways_export_tab_file.txt  file_of_metadata_fields_to_extract (1 per "
      "line)\n"
      "\nThis way you can include more than 10 fields, and it makes it easy to \n"
      "have seperate files for each type of metadata analysis. \nIE: documents, links, "
      "pictures\n"
      "Sample lines of the fields file\n\n"
      "Creation Time:\nDriveLetter:\nLast Accessed:X\nLast Printed:\n\n"
      "\n\nFormat of the text file containing fields to isolate is in the html help file at\n",
      stdout);
  std::printf("%s \n\n", kHelpPage);
  std::fputs("Please check the html help file for latest updates on operation\n", stdout);
  std::printf("\nLast compiled: %s %s %s\n", __DATE__, __TIME__, kMainSource);
  std::exit(1);
}


int sift(int argc, char** argv, std::string* input_path) {
  std::string& input = *input_path;
  SiftSettings settings;
  settings.ignore_case = name_ignores_case(argv[0]);

  // The input, and the checks of its first record before any output exists.
  std::FILE* in = open_sift_input(argv[1], &input);

  LineReader reader(in);
  std::string line;
  LineReader::Status status = reader.next(&line);
  if (status == LineReader::kError) exit_read_failed(input);
  if (looks_like_csv(line)) {
    std::fputs("The first record shows this to be a CSV delimited file\n", stdout);
    std::printf("\n%s\n", line.c_str());
    std::fputs("This program only works on tab delimited files.\n", stdout);
    std::fclose(in);
    return 2;
  }
  if (line.find('\t') == std::string::npos) {
    std::fputs("\nCan't find \"Metadata\" field in first record.\n", stdout);
    std::fputs("Proceeding anyway. Output data may not be accurate.\n\n", stdout);
  }
  if (!has_usable_tab(line)) {
    std::fputs("\nI can't find any tab delimiters in the first record.\n", stdout);
    std::fputs("Please check the input file format and rerun with ONLY tab ", stdout);
    std::fputs("delimited records.\n", stdout);
    std::fclose(in);
    return 3;
  }

  // A field file is read before the output is created, so that one that
  // cannot be read leaves no empty output behind; its contents are shown
  // once the output exists.
  const std::string second = argv[2];
  const bool field_file = platform::path_exists(second);
  if (field_file) {
    const bool ok = read_list_file(
        second, [&](std::FILE* f) { return read_field_file(f, &settings.fields); });
    if (!ok) {
      std::printf("\ncan't read field file %s\n", platform::console_text(second).c_str());
      return 1;
    }
  }

  // The output is written in the input's encoding; a Unicode input is
  // matched as UTF-8, and so are the strings typed for it.
  const TextEncoding encoding = reader.encoding();
  std::string output;
  bool to_empty = false;
  std::FILE* out = create_sift_output(input, &output, encoding, &to_empty);

  if (field_file) {
    std::printf("\n%s contains\n\n", platform::console_text(second).c_str());
    for (const FieldSpec& spec : settings.fields) std::printf("Reading %s\n", spec.text.c_str());
  } else {
    std::vector<std::string> items(argv + 2, argv + argc);
    // The arguments are UTF-8; a list that is no Unicode file is in the
    // system's own character set.
    if (encoding == TextEncoding::kBytes) {
      for (std::string& item : items) item = platform::utf8_to_system_text(item);
    }
    settings.cr_only = fields_from_args(items, &settings.fields);
    if (settings.cr_only) {
      std::fputs("Only removal of Carriage returns within record\n", stdout);
      settings.fields.clear();
    }
  }

  // The first record, already read, is record 1; the others are sifted
  // where the reader holds them. The notices of the carriage returns are
  // queued and written before the next progress line.
  BlockWriter writer(out);
  writer.begin_text(encoding);
  writer.write_on_thread(to_empty);
  std::uint64_t count = 0;
  char* record = &line[0];
  std::size_t size = line.size();
  for (; status == LineReader::kLine; status = reader.next_in_place(&record, &size)) {
    check_interrupt();
    if (size < kMinRecordLength) continue;
    const std::size_t crs = sift_record(settings, count, record, size, &writer);
    if (crs > 0) {
      char notice[kCrNoticeSize];
      const std::size_t n = format_cr_notice(count + 1, notice);
      queue_notice(notice, n, crs);
    }
    if (writer.failed()) exit_write_failed(output);
    ++count;
    if (!settings.cr_only && count % 200 == 0) {
      flush_notices();
      std::printf("\rProcessed %8" PRIu64 " records", count);
    }
  }
  if (status == LineReader::kError) exit_read_failed(input);
  if (!writer.flush(reader.odd_byte())) exit_write_failed(output);

  flush_notices();
  std::printf("\rProcessed %8s records\n",
              format_grouped_long(static_cast<long>(count), 1).c_str());
  return finish_sift_run(in, out, output);
}

}  // namespace

int main(int argc, char** argv) {
  return run_sift_program(argc, argv, "colsift", SUITE_VERSION, show_help, sift);
}
