// The banner, the paged option list of the shared base, STRIPTAG's own
// usage pages and the SHA-2 licence notice.
#include "base/usage.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/exit_reason.h"
#include "base/formatting.h"
#include "base/settings.h"
#include "lib/generic7.h"
#include "platform/console.h"
#include "platform/digest.h"

namespace {

// The release this program text is; the banner's version is made of it.
constexpr const char kVersionDate[] = "Dec 12 2026";
// The date and time strings are passed to build_version to form the version text in the banner.
constexpr const char kVersionTime[] = "14:00:00";

// Banner lines and the page prompt are centred within this width.
constexpr int kScreenWidth = 80;
// Each frame line is this many characters: two ends plus 74 fill characters.
constexpr int kFrameWidth = 76;

// Box-drawing bytes of code page 437, the characters they show in UTF-8,
// and plain ASCII stand-ins of the same width.
struct Cp437Char {
  // The byte as it appears in the code page 437 strings built below.
  unsigned char byte;
  // The UTF-8 sequence written for this byte when the console reports UTF-8.
  const char* utf8;
  // A single ASCII character, so a line keeps its width on consoles that are neither code page 437
  // nor UTF-8.
  const char* ascii;
};
// for_console searches this table for each byte. A byte that is not listed, such as any ASCII
// letter of the version text, is copied through unchanged.
constexpr Cp437Char kCp437[] = {
    {0xC9, "\xE2\x95\x94", "+"}, {0xCD, "\xE2\x95\x90", "="}, {0xBB, "\xE2\x95\x97", "+"},
    {0xBA, "\xE2\x95\x91", "|"}, {0xC8, "\xE2\x95\x9A", "+"}, {0xBC, "\xE2\x95\x9D", "+"},
    {0xFB, "\xE2\x88\x9A", " "},
};

// The frame is kept in code page 437; a UTF-8 console gets the same
// characters in UTF-8, any other POSIX console ASCII.
std::string for_console(const std::string& cp437) {
  // The charset is queried on every call, so each banner line follows the console's current
  // setting.
  const platform::ConsoleCharset charset = platform::console_charset();
  // A code page 437 console gets the bytes unchanged and needs no translation.
  if (charset == platform::ConsoleCharset::kCp437) return cp437;
  std::string out;
  for (char c : cp437) {
    const auto b = static_cast<unsigned char>(c);
    const char* mapped = nullptr;
    // Linear search of the seven entries. A later match would override an earlier one, but each
    // byte appears only once.
    for (const auto& m : kCp437)
      if (m.byte == b) mapped = charset == platform::ConsoleCharset::kUtf8 ? m.utf8 : m.ascii;
    // A byte not found in the table leaves `mapped` null and is appended as it is.
    if (mapped)
      out += mapped;
    else
      out += c;
  }
  // In UTF-8 the result has more bytes than characters. This is why put_banner_line measures the
  // untranslated string.
  return out;
}

// For example, frame_line(a, b, c) gives `a`, then 74 copies of `b`, then `c`: 76 bytes in all.
std::string frame_line(char left, char fill, char right) {
  return left + std::string(kFrameWidth - 2, fill) + right;
}

// Writes the text over the blank interior of a bordered line, centred on column 38. For example,
// "STRIPTAG" (8 characters) gives start = 38 - 4 = 34, so it fills columns 34 to 41.
std::string text_line(const std::string& text) {
  std::string line = frame_line('\xBA', ' ', '\xBA');
  // Integer division, so text of odd length sits half a column to the left.
  const int start = 38 - static_cast<int>(text.size()) / 2;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t at = static_cast<size_t>(start) + i;
    // Positions past the end of the 76-byte line are not written.
    if (at < line.size()) line[at] = text[i];
  }
  return line;
}

// Every banner line is 76 bytes before translation, so pad = (80 - 76) / 2 = 2 blanks.
void put_banner_line(const std::string& cp437) {
  // Centre by the frame's width in characters, whatever the encoding.
  const int pad = (kScreenWidth - static_cast<int>(cp437.size())) / 2;
  // `%*s` with an empty string prints `pad` spaces. A negative pad is clamped to zero so that a
  // line wider than the screen is not padded.
  std::fprintf(stderr, "%*s%s\n", pad > 0 ? pad : 0, "", for_console(cp437).c_str());
}

// Counts the pages begun by page_break. While it is zero no prompt is shown, so the first page
// appears without waiting for a key.
int page_counter = 0;

// Returns the text after the last '/' or '\\', or the whole path when it has neither. For example,
// "base/usage.cc" gives "usage.cc".
std::string file_part(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* back = std::strrchr(path, '\\');
  // Takes whichever separator lies later in the string. When only one was found, that one is used.
  const char* last = slash > back ? slash : back;
  return last ? last + 1 : path;
}

// How a block of the option list ends: always with a page break, or with
// one only when the page is full (tested once or twice).
enum BreakKind { kAlways, kIfFull, kIfFullTwice };

// A page is treated as full from 21 counted lines. Below that the count is returned unchanged and
// output continues on the same page.
int break_if_full(int lines) { return lines >= 21 ? page_break(lines) : lines; }

// Returns the line count that continues on the current or the new page after a block.
int finish_block(int lines, BreakKind kind) {
  switch (kind) {
    case kAlways: return page_break(lines);
    case kIfFull: return break_if_full(lines);
    // The second test sees the result of the first: 8 after a page break, or the unchanged count
    // when there was none.
    case kIfFullTwice: return break_if_full(break_if_full(lines));
  }
  // Reached only for a value outside the three enumerators; the count then passes through
  // unchanged.
  return lines;
}

// Writes strings until the null sentinel. Each string carries its own line ends, and fputs adds
// none.
void put_lines(const char* const* lines) {
  for (; *lines; ++lines) std::fputs(*lines, stderr);
}

// Each block ends in nullptr for put_lines. The number of lines a block adds to the page is given
// at its call in print_base_usage, not counted from the array.
const char* const kBlock1[] = {
    "-p + path(s):  additional paths to search, can include multiple paths separated\n",
    "               by spaces. (i.e.  -p c:\\work  c:\\bin d:\\)     [PATH=pathname]\n",
    "     --path=only_one_path_allowed_here\n",
    "-f + filetype: additional filetypes to search for seperated by spaces. \n",
    "      (i.e. *.c *.bat, default == *.*.)                      [FILES=filetype]\n",
    "     --filetype=only_one_filetype_allowed_here\n",
    "-x  + exclude: exclude these file types from the processing  [EXCLUDE=filetype]\n",
    "      --exclude=only_one_filetype_to_exclude\n",
    nullptr};
const char* const kBlock3[] = {
    "-g #:               Show files greater than # days old              [OLDER=xxx]\n",
    "-g mm-dd-yyyy[acw]: Show files older than this date. (this date NOT counted)\n",
    "\n",
    "-l #:               Show files less than # days old                 [NEWER=xxx]\n",
    "-l mm-dd-yyyy[acw]: Show files newer than this date. (this date IS included)\n",
    "      The  [acw] literals, choose which time to base the mm-dd-yyyy test on\n",
    "      Any or all [acw] can be used. If none used, then default is w\n",
    "      examples:  -l 10-20-2005a, -g 12-05-2005w, -l 12-20-2005a  -g 10-01-2005c\n",
    "      examples:  -l 10-20-2005acw, -g 12-05-2005wc\n",
    nullptr};
const char* const kBlock4[] = {
    "-G #:    Show files greater than # bytes in size            [GREATER=xxx]\n",
    "         --greater=#\n",
    "-L #:    Show files less than # bytes in size               [LESSTHAN=xxx]\n",
    "         --lessthan=#\n",
    nullptr};
const char* const kBlock6[] = {"-n:      in output file, print only filename, and not path\n",
                               nullptr};
const char* const kBlock7[] = {
    "-N:      only print file path and name, no other information.\n",
    "         This is ideal for providing a filename only listing\n", nullptr};
const char* const kBlock8[] = {
    "-i:      Proceed 'I'mmediately. DO NOT do a pre-count of files to process\n",
    "         --immediate\n",
    "-v:      (NO verbose) do NOT print any headers.\n",
    "         Same as set an environment variable:  set SILENT=ON\n",
    "         --verbose=[ON|OFF]\n",
    nullptr};
const char* const kBlock9[] = {
    "-D #:    start processing # characters into the file.       [DISPLACE=xxx]\n", nullptr};
const char* const kBlock10[] = {
    "-d #:    insert delimeters of this (#) value between output fields.\n",
    "         If pipe (|), enclose in \"|\" quotes.                [DELIMETER=x] \n",
    "         --delimeter=\"|\", --delimeter=#, --delimeter=pipe\n",
    nullptr};
const char* const kBlock12[] = {
    "-V:   Variable width to path/filename. -d \"|\" automatic. \n",
    "      [--variable Overridden by [-w #] option. ]                    [VAR=ON]\n",
    "-M:   AUTO-ADJUST filename width to fit longest path found.  [AUTO=[ON|OFF]]\n",
    "      Overridden by -w, or -i. Only active for output file (-o option)\n",
    nullptr};
const char* const kBlock13[] = {
    "-1 +  filename: to contain logging information.                 [ACCT=filename]\n",
    "      default logging file can also be set in environment by SET ACCT=filename\n",
    "      --accounting=filename, --logfile=filename\n\n",
    "--memo[=memofilename]: create user interactive memo text.   [MEMO[=filename]]\n",
    nullptr};
const char* const kBlock14[] = {
    "-[Tt][aAcCwW]: \n  print time as [a]ccess, [c]reate, last [w]rite/modify time. "
    "[TIME=[30acw]]\n",
    "  if file system is not NTFS, access time is 00:00. Operating systems alter\n",
    "  Access date/times of files. If environment variable RESET is set, program\n",
    "  program resets access time to original access time. (More Info in .HLP FILE)\n",
    nullptr};
const char* const kBlock15[] = {
    "-[Tt][3]: print all three (-t3) times if NTFS or WIN9x system.  [ALLTIMES=ON]\n",
    "-[t0]:    don't print any file times\n",
    "NOTE:--> if T is uppercase, date is printed YYYY/MM/DD. [REVERSE][=[OFF|ON]]\n",
    "         if -t uppercase [ACW] file seconds are printed. \n",
    nullptr};
const char* const kBlock16[] = {
    "-R:  RESET file times (32 bit version) for options which open/process files.\n",
    "     set environment variable RESET serves same purpose\n",
    "     --reset, --reset=[ON|OFF]\n",
    nullptr};
const char* const kBlock17[] = {
    "-[Zz]: show time as (ZULU) (U)niversal GMT time (using TZ variable) [ZULU]=\n", nullptr};
const char* const kBlock19[] = {
    "-8:     also print DOS 8.3 filename at end of output record.         [8.3]\n", nullptr};
const char* const kBlock20[] = {
    "-88:    \"must be -88, no spaces\" print uppercase LFN at end of record.\n", nullptr};
const char* const kBlock21[] = {
    "-88xx:  replace xx with a value representing max name width.\n",
    "        ex: -8830 will make the LFN 30 characters long.\n\n",
    nullptr};
const char* const kBlock22[] = {
    "-88xxE: For FILEROLL and SUMSCAN ONLY. \n",
    "        Add field after the short filename with just the extension.\n",
    nullptr};
const char* const kBlock23[] = {
    "--ext:  For extension only when not using -88 options\n",
    "FILEROLL defaults to 75, SUMSCAN defaults to 25 characters.\n",
    "-88 and -8 options are mutually Exclusive. (use one or the other, not both)\n\n",
    nullptr};
const char* const kBlock24[] = {
    "\n\n-lg samples:\n",
    "-l 12-01-2005 will find a file newer than 12-01-2005 \n",
    "              and WILL include files of date 12-01-2005\n",
    "-g 01-01-2005 will find files older (before) 01-01-2005\n",
    "              and WILL NOT include Jan 1, 2005 in the test\n",
    "-@:  print the copyright notice for the SHA2 algorithms.\n",
    nullptr};

// Adds the caller's line count for the block, then applies the block's page rule to the new total.
int put_block(int lines, const char* const* text, int added, BreakKind kind) {
  put_lines(text);
  return finish_block(lines + added, kind);
}

// Blocks 2, 5, 11 and 18 carry numbers or settings in their text.
int put_output_block(int lines) {
  // Its text is written line by line here rather than from an array. It counts as 13 lines and
  // always ends the page.
  std::fputs("-oO + output:  filename for output. Output can be redirected using > output\n", stderr);
  std::fputs("      -O automatically causes -a (append option to be used)  [OUTPUT=filename]\n", stderr);
  std::fputs("-oO + MMDDYY:  causes the output file to be named with todays date\n", stderr);
  std::fputs("--output=filename\n", stderr);
  std::fprintf(stderr,
               "--NAMEAFTER:   In output, place %d character path/filename at end of record\n", 50);
  std::fputs("--NAMEAFTER=nn:Make the length of the path/filename equal to nn\n", stderr);
  std::fputs("               Alternatively, consider using -V\n", stderr);
  std::fputs("-a:            append to output file.                        [APPEND=[ON|OFF]]\n", stderr);
  std::fputs("--append\n", stderr);
  return page_break(lines + 13);
}

int put_recurse_block(int lines) {
  // With recurse set to 1 the line reads "DO NOT recurse through path, default to recurse". With
  // any other value it reads "recurse through path, default to NOT recurse".
  const bool on = settings.recurse == 1;
  std::fprintf(stderr,
               "-r:   %srecurse through path, default to %srecurse       [RECURSE=[ON|OFF]]\n",
               on ? "DO NOT " : "", on ? "" : "NOT ");
  std::fputs("--recurse,  --recurse=[ON|OFF]\n", stderr);
  return break_if_full(lines + 2);
}

int put_width_block(int lines) {
  std::fputs("-w + #:  limit filename length to # characters                 [WIDTH=xxx]\n", stderr);
  std::fprintf(stderr, "         default is %d for full path, and 15 for -n option\n", 50);
  std::fputs("         --width=#  (see also -V, or --variable)\n", stderr);
  // Three lines are counted, and the page breaks only if it is now full.
  return break_if_full(lines + 3);
}

int put_stream_block(int lines) {
  // With stream set to 1 the line reads "DO NOT show ... Default = to show."; otherwise it reads
  // "show ... Default = DON'T show."
  const bool on = settings.stream == 1;
  std::fprintf(stderr, "-S:  %sshow Multiple Data Streams. Default = %sshow.[STREAM=[ON|OFF]]\n",
               on ? "DO NOT " : "", on ? "to " : "DON'T ");
  std::fputs("     --stream, --stream=[ON|OFF]\n", stderr);
  // Two lines are counted, and the page-full test is applied twice.
  return finish_block(lines + 2, kIfFullTwice);
}

}  // namespace

// Pushes earlier text off a 24-line console before a new page.
void scroll_console() { std::fputs(std::string(24, '\n').c_str(), stderr); }

int page_break(int lines) {
  // Pads a short page to the bottom of the screen. For example, lines = 15 writes 9 line ends. At
  // 23 lines or more nothing is added.
  if (lines < 23) std::fputs(std::string(static_cast<size_t>(24 - lines), '\n').c_str(), stderr);
  if (page_counter != 0) {
    std::fputc('\n', stderr);
    // Every page after the first waits here, so the reader sees each page before it scrolls away.
    print_centered(stderr, "RETURN TO CONTINUE, ^C or x==exit", kScreenWidth);
    std::fflush(stderr);
    const int key = platform::read_key();
    // toupper is applied only to non-negative codes; a negative key passes through as it is.
    const int upper = key < 0 ? key : std::toupper(key);
    // A negative key (no input could be read), 3, 27, or 'x' in either case ends the process
    // without returning. Any other key goes on to the next page.
    if (key < 0 || upper == 3 || upper == 27 || upper == 'X') {
      std::fputc('\n', stderr);
      exit_directly(ILLEGAL_OPTION, "a help screen");
    }
  }
  // The counter is incremented whether or not a prompt was shown, so from here on every break
  // waits for a key.
  ++page_counter;
  scroll_console();
  std::fputs("\n\n", stderr);
  const int banner = print_banner(2);
  std::fputs("\n\n", stderr);
  // print_banner(2) returns 6, so a new page always starts at 8 counted lines.
  return banner + 2;
}

int print_banner(int lines) {
  // Pads the screen so that the banner starts after a total of 30 lines. For example, lines = 2
  // writes 28 line ends; at 30 or more nothing is added.
  if (lines < 30) std::fputs(std::string(static_cast<size_t>(30 - lines), '\n').c_str(), stderr);
  // The "\xFB" passed in is one of the table's bytes, so the version text is translated for the
  // console together with the frame.
  const std::string version =
      "Ver. " + build_version(kVersionDate, kVersionTime, "\xFB") + " (32 bit) ";
  put_banner_line(frame_line('\xC9', '\xCD', '\xBB'));
  put_banner_line(text_line("STRIPTAG"));
  put_banner_line(text_line(version));
  put_banner_line(frame_line('\xC8', '\xCD', '\xBC'));
  // The banner adds four lines: the opening frame line, the name, the version, and the closing
  // frame line.
  return lines + 4;
}

void print_base_usage() {
  // Taken from this source file's own path, so the first stamp line names this file.
  const std::string base_name = file_part(__FILE__);
  // The option list starts on a fresh page with the banner. The prompt appears only if page_break
  // has already run once in this process.
  int n = page_break(0);
  n = put_block(n, kBlock1, 15, kAlways);
  n = put_output_block(n);
  n = put_block(n, kBlock3, 11, kIfFull);
  n = put_block(n, kBlock4, 4, kIfFull);
  n = put_recurse_block(n);
  n = put_block(n, kBlock6, 1, kIfFull);
  n = put_block(n, kBlock7, 4, kIfFull);
  n = put_block(n, kBlock8, 5, kIfFull);
  n = put_block(n, kBlock9, 1, kIfFull);
  n = put_block(n, kBlock10, 3, kIfFull);
  n = put_width_block(n);
  // Two more lines are counted after this block's page test, so the following block's test
  // includes them.
  n = put_block(n, kBlock12, 4, kIfFull) + 2;
  n = put_block(n, kBlock13, 6, kIfFull);
  n = put_block(n, kBlock14, 4, kIfFull);
  n = put_block(n, kBlock15, 4, kIfFull);
  n = put_block(n, kBlock16, 3, kIfFull);
  n = put_block(n, kBlock17, 1, kIfFull);
  n = put_stream_block(n);
  n = put_block(n, kBlock19, 1, kIfFull);
  n = put_block(n, kBlock20, 1, kIfFull);
  n = put_block(n, kBlock21, 3, kIfFull);
  n = put_block(n, kBlock22, 3, kIfFull);
  // The last two blocks always end their page, so the closing stamp lines start on a page of their
  // own.
  n = put_block(n, kBlock23, 5, kAlways);
  n = put_block(n, kBlock24, 10, kAlways);
  // The count returned by the banner is not used further: the three stamp lines are the end of the
  // list.
  print_banner(n);
  // All modules of the program are built together, so one build stamp
  // serves the three lines.
  std::fprintf(stderr, "%12s last updated: %s %s\n", base_name.c_str(), __DATE__, __TIME__);
  // The other two module names are fixed strings, not derived from any path.
  std::fprintf(stderr, "%12s last updated: %s %s\n", "main.cc", __DATE__, __TIME__);
  std::fprintf(stderr, "%12s last updated: %s %s\n\n", "options.cc", __DATE__, __TIME__);
}

// Each call to print_banner writes the box to the error stream, while the usage text goes to
// standard output.
void print_program_usage() {
  // A count of 4 pads the screen with 26 line ends before the banner.
  print_banner(4);
  std::fputs("\nSTRIPTAG  -[options] [--noxml]\n", stdout);
  std::fputs("-p + path(s):  additional paths to search, can include multiple paths separated\n", stdout);
  std::fputs("               by spaces. (i.e.  -p c:\\work  c:\\bin d:\\)    \n", stdout);
  std::fputs("-f + filetype: additional filetypes to search for seperated by spaces. \n", stdout);
  std::fputs("      (i.e. *.c *.bat, default == *.*.)                      \n", stdout);
  std::fputs("      For this program you need at least one input file (type) or else all\n", stdout);
  std::fputs("      the files will be processed, which is probably not what you want. \n", stdout);
  std::fputs("-x  + exclude: exclude these file types from the processing\n\n", stdout);
  std::fputs("See options for fileroll to find additional file/path selection options.\n", stdout);
  std::fputs("\nHit return to continue: ", stdout);
  std::fflush(stdout);
  // Waits for a line of input. The character read is ignored, so end of input also continues to
  // the next page.
  std::getchar();

  // A count of 5 gives 25 line ends, clearing the previous page before the banner.
  print_banner(5);
  std::fputs("\n\nThe default operation of STRIPTAG is to process all files it sees and attempts\n", stdout);
  std::fputs("to remove html code from those files and leave as much clear text as possible.\n\n", stdout);
  std::fputs("During the processing, it creates a new output file for each input.\n", stdout);
  std::fputs("The newly named output file has a .ttx extension added to the original name.\n", stdout);
  std::fputs("So an original name of \"myfile.htm\" will generate a new file \"myfile.htm.ttx\"\n", stdout);
  std::fputs("The original file is left alone, and the new file has as much of the html code\n", stdout);
  std::fputs("removed as is reasonable. \n", stdout);
  std::fputs("Because of the variety of html code, it is not guaranteed that all the \n", stdout);
  std::fputs("html code will be removed. But most is.\n", stdout);
  std::fputs("\nHit return to see the XML operation: ", stdout);
  std::fflush(stdout);
  std::getchar();

  print_banner(5);
  std::fputs("\nAN alternate (and mutually exclusive) operation of STRIPTAG.\n", stdout);
  std::fputs("Is to remove XML code from the file.\n", stdout);
  std::fputs("\nTo accomplish this (removing of XML code) add the following option\n", stdout);
  std::fputs("--noxml   or  --xml.\n", stdout);
  std::fputs("With the --noxml option, ONLY XML code is removed, and html tags are left alone\n", stdout);
  std::fputs("At this time, both html and xml cannot be processed simultaneously.\n\n\n", stdout);
  // The usage always ends the process here; the header gives the exit code as 5.
  exit_directly(ILLEGAL_OPTION, "a help screen");
}

// The notice of the digest code the program actually uses: the system's
// library, named with its licence (the platform layer knows which).
void print_sha2_notice() {
  // The notice text comes from the platform layer and is written unchanged to standard output.
  std::fputs(platform::digest_notice().c_str(), stdout);
  // The process ends right after the notice, the same way as the help screens.
  exit_directly(ILLEGAL_OPTION, "the licence notice");
}
