// The generated inputs of the sift programs' benchmarks: an export list
// whose last column holds the metadata items of each file, and an HTML
// report with a metadata line among the lines of each file; the same bytes
// for the same generator state.
#ifndef BENCH_CORPUS_SIFT_H_
#define BENCH_CORPUS_SIFT_H_

#include <random>
#include <string>

namespace bench {

inline const char* const kNames[] = {"budget", "memo", "notes", "minutes", "invoice",
                                     "letter", "draft", "plan"};
inline const char* const kExts[] = {".doc", ".xls", ".pdf", ".docx", ".ppt", ".lnk"};
inline const char* const kPeople[] = {"K. Moss", "J. Reyes", "A. Okafor", "L. Chen",
                                      "Examiner", "Administrator"};
inline const char* const kTitles[] = {"Quarterly review", "Minutes of the board meeting",
                                      "Purchase order", "Draft", "Letter to counsel"};

/// The header of the export list.
inline std::string list_header() {
  return "Name\tPath\tSize\tCreated\tModified\tMetadata\r\n";
}

/// The fields asked for in the list benchmarks, one a line.
inline const char* list_fields() { return "Author:\nLast Printed:\nPages:\nCompany:\n"; }

/// One record of the export list for file `i`, CR LF at its end: six
/// metadata items separated by ";" and a blank, or, with `crs`, by ";"
/// and a carriage return (five in every record).
inline std::string list_record(std::mt19937* rng, unsigned i, bool crs) {
  const char sep = crs ? '\r' : ' ';
  const unsigned r = (*rng)();
  std::string s = kNames[r % 8];
  s += std::to_string(i);
  s += kExts[(r >> 3) % 6];
  s += "\t\\Users\\";
  s += kPeople[(r >> 6) % 6];
  s += "\\Documents\\Case ";
  s += std::to_string(i % 97);
  s += '\t';
  s += std::to_string((*rng)() % 10000000);
  s += "\t2011-03-04 09:12:";
  s += std::to_string(10 + i % 50);
  s += "\t2012-11-";
  s += std::to_string(10 + i % 19);
  s += " 16:45:00\t";
  s += "Author: ";
  s += kPeople[(r >> 9) % 6];
  s += ';';
  s += sep;
  s += "Title: ";
  s += kTitles[(r >> 12) % 5];
  s += ';';
  s += sep;
  s += "Company: Northwind Supply;";
  s += sep;
  s += "Last Printed: 2011-02-0";
  s += static_cast<char>('1' + (r >> 15) % 9);
  s += " 14:00;";
  s += sep;
  s += "Last Saved By: ";
  s += kPeople[(r >> 18) % 6];
  s += ';';
  s += sep;
  s += "Pages: ";
  s += std::to_string((r >> 21) % 300);
  s += "\r\n";
  return s;
}

/// The strings asked for in the report benchmarks, one a line.
inline const char* report_strings() { return "Author\nPages\nLast Printed\n"; }

/// The lines of the HTML report for file `i`, CR LF line ends: a table row
/// per property and one metadata line, bold every other file.
inline std::string report_block(std::mt19937* rng, unsigned i) {
  const unsigned r = (*rng)();
  std::string s = "<tr><td><b>Name</b></td><td>";
  s += kNames[r % 8];
  s += std::to_string(i);
  s += kExts[(r >> 3) % 6];
  s += "</td></tr>\r\n<tr><td>Path</td><td>\\Users\\";
  s += kPeople[(r >> 6) % 6];
  s += "\\Documents</td></tr>\r\n<tr><td>Size</td><td>";
  s += std::to_string((*rng)() % 10000000);
  s += "</td></tr>\r\n<tr><td>Created</td><td>2011-03-04 09:12:";
  s += std::to_string(10 + i % 50);
  s += "</td></tr>\r\n";
  s += (i % 2 == 0) ? "<b>Metadata:</b> " : "Metadata: ";
  s += "Author: ";
  s += kPeople[(r >> 9) % 6];
  s += "<br>Title: ";
  s += kTitles[(r >> 12) % 5];
  s += "<br>Company: Northwind Supply<BR>Last Printed: 2011-02-0";
  s += static_cast<char>('1' + (r >> 15) % 9);
  s += " 14:00<br>Last Saved By: ";
  s += kPeople[(r >> 18) % 6];
  s += "<Br>Pages: ";
  s += std::to_string((r >> 21) % 300);
  s += "<br>\r\n<hr>\r\n";
  return s;
}

}  // namespace bench

#endif  // BENCH_CORPUS_SIFT_H_
