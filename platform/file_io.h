// Opening the files a run reads and writes, so that an input is never
// changed and an output is never written through something else.
#ifndef PLATFORM_FILE_IO_H_
#define PLATFORM_FILE_IO_H_

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

/// Opens `path` for reading in binary mode, as evidence is read: read-only,
/// without ever blocking (a FIFO put where a file was answers at once), and
/// on Linux without changing the access time where the system allows it.
/// Only a regular file, or a link to one, is accepted; anything else gives
/// nullptr, as a file that cannot be opened does. Without `through_link` a
/// symbolic link at `path` itself is refused too, so that nothing is read
/// through it (nor its access time changed by following it).
std::FILE* open_input(const std::string& path, bool through_link = true);

/// Creates `path` as a new output, for reading and writing, in binary mode
/// or (`text`) in text mode. Whatever stands at that name is replaced,
/// never written through: a symbolic link there is removed and a new file
/// made in its place (its target untouched); a file that has other names
/// too (hard links, one of which may be an input) or that is no regular
/// file is unlinked and made anew; only a regular file with a single name
/// is truncated in place. `*existed` tells whether anything stood at that
/// name before. nullptr when the file cannot be created.
///
/// With `to_empty`, a file reused in place keeps its old bytes for now and
/// *to_empty says so: the caller empties it with empty_output() before its
/// first write, its close, or its removal is given up (emptying takes the
/// system time to free the old blocks, which the caller may spend
/// converting meanwhile, on another thread).
std::FILE* create_output(const std::string& path, bool text, bool* existed,
                         bool* to_empty = nullptr);

/// Empties an output that create_output left with its old bytes (the
/// stream still at its start, nothing written); false when that fails.
bool empty_output(std::FILE* file);

/// Starts writing the `length` bytes at `offset` of an output (written
/// without a stream buffer) out to its disk, without waiting for it. For a
/// file emptied and written again, which file systems write out when it is
/// closed (so that a crash does not leave it empty), and the close waits
/// for that: started as the text comes, the write-out overlaps the
/// conversion. Does nothing where the system has no such call.
void start_write_out(std::FILE* file, std::uint64_t offset, std::uint64_t length);

/// Opens `path` as a file of the run's own record (the accounting file, the
/// memo file), to be read and appended to, in binary mode, without ever
/// blocking; creates it (mode 0666 less the umask) when nothing stands at
/// the name. Taken: a regular file or a link to one (`*regular` true), and
/// a character device such as /dev/null, or NUL on Windows (written to, but
/// with no contents to examine: `*regular` false). Anything else (a FIFO, a
/// socket, a directory, a block device; a named pipe on Windows) gives
/// nullptr without waiting, as a file that cannot be opened does. Every
/// write goes to the end of the file.
std::FILE* open_record(const std::string& path, bool* regular);

/// Cuts a regular file opened by open_record to `length` bytes (its stream
/// is flushed first); true on success.
bool truncate_record(std::FILE* file, std::uint64_t length);

/// Switches a stream to text mode: from now on every "\n" written becomes
/// the platform's own line end (CR LF on Windows; nothing changes on POSIX).
void use_text_mode(std::FILE* file);

/// std::fopen for a path in the program's text (UTF-8 on Windows, where
/// the C run-time's fopen would read it in the ANSI code page).
std::FILE* open_file(const std::string& path, const char* mode);

/// Removes the file `path` itself (a link, not its target); true on success.
bool remove_file(const std::string& path);

/// create_output for the file `relative` (a relative path, its parts
/// divided by the separator) below the directory `root`: `root` and its
/// missing parents are made as needed (links in `root` itself are followed:
/// the caller named it), then every directory of `relative` that is
/// missing; a directory on the way below `root` that is a symbolic link (or
/// a junction) is never followed, so no copy is led out of `root`: the
/// output then cannot be created (nullptr), as when a directory cannot be
/// made. The directories made are not named.
std::FILE* create_output_below(const std::string& root, const std::string& relative,
                               bool* existed, bool* to_empty = nullptr);

/// Removes the file `relative` below `root` itself (a link, not its
/// target), reached as create_output_below reaches it; true on success.
bool remove_file_below(const std::string& root, const std::string& relative);

/// Makes the write failures that the system signals (the reader of a pipe
/// gone, the file-size limit reached) come back as failed writes, instead of
/// ending the process. Nothing to do on Windows.
void make_write_signals_failures();

}  // namespace platform

#endif  // PLATFORM_FILE_IO_H_
