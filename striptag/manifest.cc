/*
 * Keeps the run's manifest: opened once before the walk, appended to with each converted file's
 * lines, and closed at the run's end. Each file has two running digests, one of its input and one
 * of its copy. Each digest that finishes becomes a line in sha256sum's layout. manifest_lines
 * builds a file's lines without touching the manifest, append_to_manifest writes them and counts
 * the file, and record_in_manifest does both and ends the run if the write fails. close_manifest
 * must run before write_manifest_note: it closes the file, reads it back to digest it, and leaves
 * the hex that the note prints.
 */
#include "striptag/manifest.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "base/exit_reason.h"
#include "base/settings.h"
#include "platform/charset.h"
#include "platform/dir_search.h"
#include "platform/file_io.h"
#include "platform/path.h"
#include "platform/record_file.h"

namespace {

platform::RecordFile manifest;
// Kept apart from manifest.is_open(): it stays true after close_manifest, so write_manifest_note
// still reports a manifest that was opened and then closed.
bool manifest_opened = false;
// Files with at least one line in the manifest from this run.
long files_recorded = 0;
// The digest of the whole manifest at the run's end; empty when it could
// not be read back.
std::string final_hex;

const std::string& manifest_path() { return option_values.manifest_path; }

// The digest of the file at `path` as it stands, read in blocks; false
// when it cannot be read whole.
bool digest_of_file(const std::string& path, platform::Sha256Digest* digest) {
  std::FILE* f = platform::open_input(path);
  if (f == nullptr) return false;
  constexpr std::size_t kBlock = 65536;
  std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[kBlock]);
  platform::Sha256 sha;
  // A failed allocation or a digest that cannot restart skips the loop, so the function returns
  // false without reading anything.
  bool ok = block != nullptr && sha.restart();
  while (ok) {
    const std::size_t n = std::fread(block.get(), 1, kBlock, f);
    sha.update(block.get(), n);
    // A short read ends the loop. A file whose size is a multiple of the block size reads once
    // more: 131072 bytes reads 65536, 65536 and then 0. Only the stream's error flag decides
    // whether the read was whole.
    if (n < kBlock) {
      ok = std::ferror(f) == 0;
      break;
    }
  }
  std::fclose(f);
  // finish is called even after a failed read, so the digest is always closed off; the result is
  // still false.
  return sha.finish(digest) && ok;
}

void add_line(platform::Sha256* sha, const std::string& name, std::string* lines) {
  platform::Sha256Digest digest;
  // A digest that cannot finish adds no line, while the file's other digest may still add one.
  if (!sha->finish(&digest)) return;
  *lines += sha256sum_line(platform::to_hex(digest), name, platform::kPathSep == '\\',
                           platform::kLineEnd);
}

}  // namespace

bool manifest_wanted() { return !manifest_path().empty(); }

void open_manifest() {
  if (!manifest_wanted() || manifest.is_open()) return;
  if (!platform::digest_available()) {
    std::printf("\nManifest not available in this build: %s",
                platform::console_text(manifest_path()).c_str());
    end_run(ILLEGAL_OPTION);
  }
  // The accounting file is written through a buffer of its own: the two
  // records would cut into each other's lines.
  const bool is_log =
      option_values.acct_file != nullptr &&
      platform::same_path(manifest_path(), platform::full_path(option_values.acct_path));
  // The check against the accounting file comes first, so a clash ends the run without the
  // manifest being opened at all.
  if (is_log || !manifest.open(manifest_path())) {
    std::printf("\nCan't open manifest file %s", platform::console_text(manifest_path()).c_str());
    end_run(WRITE_ERROR);
  }
  manifest_opened = true;
  // Lines are appended to it while the walk goes on: it is never taken as
  // an input of the run it records.
  platform::note_created_file(manifest_path());
}

bool is_manifest_path(const std::string& path) {
  return manifest_wanted() && platform::same_path(path, manifest_path());
}

std::string manifest_lines(FileDigests* digests, const std::string& input_path, bool input_whole,
                           const std::string& copy_path, bool copy_complete) {
  std::string lines;
  if (input_whole) add_line(&digests->input, input_path, &lines);
  if (copy_complete) add_line(&digests->copy, copy_path, &lines);
  return lines;
}

bool append_to_manifest(const std::string& lines) {
  // Empty lines count no file and report no failure, so a file with no finished digest leaves the
  // count unchanged.
  if (!manifest.is_open() || lines.empty()) return true;
  if (!manifest.append(lines.data(), lines.size())) return false;
  ++files_recorded;
  return true;
}

void report_manifest_write_failure() {
  std::printf("\nCan't write manifest file %s", platform::console_text(manifest_path()).c_str());
}

void record_in_manifest(FileDigests* digests, const std::string& input_path, bool input_whole,
                        const std::string& copy_path, bool copy_complete) {
  if (!manifest.is_open()) return;
  if (!append_to_manifest(
          manifest_lines(digests, input_path, input_whole, copy_path, copy_complete))) {
    report_manifest_write_failure();
    end_run(WRITE_ERROR);
  }
}

std::string sha256sum_line(const std::string& hex, const std::string& name,
                           bool backslash_is_separator, const char* line_end) {
  std::string escaped;
  bool escapes = false;
  for (char c : name) {
    // On Windows the backslash is the separator and stays as it is; elsewhere it is doubled, as
    // sha256sum does.
    if (c == '\\' && !backslash_is_separator) {
      escaped += "\\\\";
      escapes = true;
    } else if (c == '\n') {
      escaped += "\\n";
      escapes = true;
    } else if (c == '\r') {
      escaped += "\\r";
      escapes = true;
    } else {
      escaped += c;
    }
  }
  // The leading backslash tells sha256sum to undo the escapes. For example, "/case/a\nb" becomes
  // "\" + hex + "  /case/a\\nb".
  return (escapes ? "\\" : "") + hex + "  " + escaped + line_end;
}

int close_manifest(int reason) {
  if (!manifest.is_open()) return reason;
  if (!manifest.close()) {
    std::fprintf(stderr, "\nCan't write manifest file %s\n",
                 platform::console_text(manifest_path()).c_str());
    // Only a normal end is turned into an error; a reason the run already had is kept.
    if (reason == NORMAL_EXIT) reason = WRITE_ERROR;
  }
  platform::Sha256Digest digest;
  // The file is read back even after a failed close, so a digest is still given for whatever was
  // written.
  if (digest_of_file(manifest_path(), &digest)) {
    final_hex = platform::to_hex(digest);
  } else {
    std::fprintf(stderr, "\nCan't read manifest file %s\n",
                 platform::console_text(manifest_path()).c_str());
    if (reason == NORMAL_EXIT) reason = READ_ERROR;
  }
  return reason;
}

void write_manifest_note(std::FILE* acct) {
  if (!manifest_opened) return;
  std::fprintf(acct, "  Manifest: %s, %ld files, SHA-256 %s\n", manifest_path().c_str(),
               files_recorded, final_hex.empty() ? "unknown" : final_hex.c_str());
}
