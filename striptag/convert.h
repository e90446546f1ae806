// The conversion of one selected file into its ".ttx" text copy: opens the
// input, creates the copy beside it, reads the input block by block, folds
// little-endian UTF-16 to single bytes and writes what the markup remover
// makes of each block. convert_file itself is declared in base/walk.h.
#ifndef STRIPTAG_CONVERT_H_
#define STRIPTAG_CONVERT_H_

#include <cstddef>
#include <cstdio>
#include <string>

#include "base/walk.h"

/// The input is read and converted in blocks of this many bytes.
inline constexpr std::size_t kConversionBlockSize = 65536;

/// After the first block, a file is read this many blocks at a time, on a
/// thread of its own, so that the converting thread and the reader meet
/// once per group. (The text is written behind the conversion, on another
/// thread, a block's worth at first, up to a group at a time.)
inline constexpr std::size_t kBlocksPerTransfer = 8;

/// Obtains the input block buffer and the output buffer (three times the
/// block size, enough for the text of any block). Ends the run with
/// INSUFFICIENT_MEMORY when they cannot be had. Called once at start-up,
/// before the first convert_file; later calls do nothing.
void alloc_conversion_buffers();

/// The two open files of one conversion. An output still open when the
/// object goes away was not finished: it is removed (and named) as an
/// incomplete copy; the input is closed.
struct ConversionFiles {
  std::FILE* input = nullptr;
  std::FILE* output = nullptr;
  std::string output_path;
  /// With --mirror: the copy's path below the mirror directory (the input's
  /// full path without its root, ".ttx" appended); empty otherwise.
  std::string below_mirror;
  /// The output is a file reused in place that still holds its old bytes
  /// (platform::create_output): emptied before anything is written to it,
  /// on the writer's thread when the input is longer than a block.
  bool to_empty = false;

  ConversionFiles() = default;
  ConversionFiles(const ConversionFiles&) = delete;
  ConversionFiles& operator=(const ConversionFiles&) = delete;
  ~ConversionFiles();
};

/// Opens `input_path` for reading as evidence is read (platform::open_input:
/// a regular file only, never blocking, not through a link unless --follow)
/// and creates `input_path` + ".ttx" in binary mode, replacing whatever
/// stands at that name without writing through it (platform::create_output);
/// with --mirror the copy is made below the mirror directory instead, under
/// the input's full path without its root (platform::create_output_below),
/// and nothing is written beside the input. Writes "\nCan't open input file
/// %s" (and marks the run READ_ERROR) or "\nCan't open output file %s"
/// (WRITE_ERROR) to standard output and returns false when either fails
/// (the input is then closed again); otherwise writes "\ncreated:  %s"
/// with the output name and returns true with both files open in `files`.
/// A copy beside its input that did not exist before is recorded as created
/// by this run, so that no later directory search takes it as an input (no
/// walk enters the mirror directory).
bool open_conversion(const std::string& input_path, ConversionFiles* files);

/// Converts the open input of `files` block by block into its open output
/// and closes both. (A page converted to readable text that declares its
/// character set late may be converted twice: both files are rewound and
/// the copy emptied before the second pass.) A copy that cannot be finished (a failed read or write,
/// the interrupt between blocks) is removed and named on standard output
/// ("\nIncomplete output file %s removed") after the failure's own line;
/// the interrupt then ends the run with USER_ABORTED.
void convert_blocks(ConversionFiles* files, const std::string& input_path);

/// Converts `dir` + `name` on the calling thread (the main thread), its
/// lines straight to standard output: convert_file of a run of one job.
void convert_file_here(const std::string& dir, const std::string& name);

/// What the conversion of one file on a worker thread leaves for the main
/// thread, which makes it known in walk order, as a run of one file at a
/// time would have made it known when it came to the file.
struct ConversionReport {
  /// The lines for standard output, exactly as the direct run prints them.
  std::string messages;
  /// Both files were opened: the file counts as done.
  bool opened = false;
  bool read_failed = false;   ///< marks the run READ_ERROR
  bool write_failed = false;  ///< marks the run WRITE_ERROR
  /// A copy made beside its input where no file stood: to be recorded as
  /// created by the run (platform::note_created_file). Empty otherwise.
  std::string created_path;
  /// The file's lines for the manifest (manifest_lines); empty when none.
  std::string manifest_lines;
  /// The conversion stopped between blocks for the interrupt (or the end
  /// of the run): its incomplete copy was removed and named.
  bool interrupted = false;
  /// Memory ran out: the run ends with INSUFFICIENT_MEMORY.
  bool out_of_memory = false;
};

/// Converts `dir` + `name` as convert_file does, on the calling thread,
/// with buffers of that thread's own, without a second converting thread;
/// every line and outcome goes into `report` instead of standard output and
/// the run's state. Never ends the run. Safe to call on several threads at
/// once, each with its own report.
void convert_file_reported(const std::string& dir, const std::string& name,
                           ConversionReport* report);

/// Makes every conversion under way on a worker stop at its next block as
/// the interrupt makes it stop (its copy removed, named in its report), and
/// every later one stop before its first block. For the end of a parallel
/// run; never undone.
void interrupt_conversions();

#endif  // STRIPTAG_CONVERT_H_
