// The manifest of a run (--manifest=FILE, INI MANIFEST=FILE): for every
// converted file the SHA-256 of its input as it was read and of its copy as
// it was written, appended in the line format of sha256sum, so that
// `sha256sum -c FILE` checks both later with a standard tool.
#ifndef STRIPTAG_MANIFEST_H_
#define STRIPTAG_MANIFEST_H_

#include <cstdio>
#include <string>

#include "platform/digest.h"

/// True when the run keeps a manifest (a name was given).
bool manifest_wanted();

/// Opens the manifest named by the options for appending, before any work,
/// and keeps the walk from taking it as an input. A build without digests
/// writes "\nManifest not available in this build: %s" and ends the run
/// with ILLEGAL_OPTION; a file that cannot be opened (no such directory, no
/// right to write, no regular file at the name, the accounting file of the
/// run) gives "\nCan't open
/// manifest file %s" and WRITE_ERROR: the record asked for cannot be made.
/// Does nothing when no manifest is wanted.
void open_manifest();

/// True when `path` is the manifest's own name: no copy may be made there.
bool is_manifest_path(const std::string& path);

/// The digests of one file's conversion: of the input's bytes as they are
/// read (on whichever thread reads them) and of the copy's bytes as they
/// are handed to the writer.
struct FileDigests {
  platform::Sha256 input;
  platform::Sha256 copy;
};

/// Appends the lines of one file in one write: the input's line when the
/// whole input was read (`input_whole`), the copy's when it is complete
/// (`copy_complete`). A line is written only for a digest that finished.
/// A manifest that cannot be written gives "\nCan't write manifest file
/// %s" and ends the run with WRITE_ERROR (the copy itself is complete).
void record_in_manifest(FileDigests* digests, const std::string& input_path, bool input_whole,
                        const std::string& copy_path, bool copy_complete);

/// The lines record_in_manifest would append for one file, made without
/// touching the manifest (on any thread); "" when there are none.
std::string manifest_lines(FileDigests* digests, const std::string& input_path, bool input_whole,
                           const std::string& copy_path, bool copy_complete);

/// Appends lines made by manifest_lines, counting one file; nothing for "".
/// False, without a word, when the manifest cannot take them.
bool append_to_manifest(const std::string& lines);

/// The message of a manifest that cannot be written: "\nCan't write
/// manifest file %s" on standard output.
void report_manifest_write_failure();

/// One line as sha256sum writes it: `hex`, two blanks, the name, the line
/// end. Where the name holds a backslash (unless the backslash is the
/// path separator, as on Windows), a line feed or a carriage return, the
/// line starts with a backslash and these are written "\\", "\n", "\r".
std::string sha256sum_line(const std::string& hex, const std::string& name,
                           bool backslash_is_separator, const char* line_end);

/// The run's end: closes the manifest and takes the digest of the whole
/// file as it stands. Returns `reason`, or WRITE_ERROR in place of a normal
/// end when the close failed (said on the error stream).
int close_manifest(int reason);

/// The accounting block's line on the manifest, after close_manifest():
/// "  Manifest: NAME, N files, SHA-256 HEX". Nothing without a manifest.
void write_manifest_note(std::FILE* acct);

#endif  // STRIPTAG_MANIFEST_H_
