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

/// Obtains the input block buffer and the output buffer (three times the
/// block size, enough for the text of any block). Ends the run with
/// INSUFFICIENT_MEMORY when they cannot be had. Called once at start-up,
/// before the first convert_file; later calls do nothing.
void alloc_conversion_buffers();

/// The two open files of one conversion. Whatever is still open when the
/// object goes away is closed (unchecked: the checked close of the output
/// is the converter's own step).
struct ConversionFiles {
  std::FILE* input = nullptr;
  std::FILE* output = nullptr;
  std::string output_path;

  ConversionFiles() = default;
  ConversionFiles(const ConversionFiles&) = delete;
  ConversionFiles& operator=(const ConversionFiles&) = delete;
  ~ConversionFiles();
};

/// Opens `input_path` for reading in binary mode and creates (or
/// truncates) `input_path` + ".ttx" in binary mode for reading and
/// writing. Writes "\nCan't open input file %s" or "\nCan't open output
/// file %s" to standard output and returns false when either fails (the
/// input is then closed again); otherwise writes "\ncreated:  %s" with the
/// output name and returns true with both files open in `files`. A copy
/// that did not exist before is recorded as created by this run, so that
/// no later directory search takes it as an input.
bool open_conversion(const std::string& input_path, ConversionFiles* files);

#endif  // STRIPTAG_CONVERT_H_
