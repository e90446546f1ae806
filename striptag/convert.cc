#include "striptag/convert.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/exit_reason.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "lib/generic7.h"
#include "platform/charset.h"
#include "platform/dir_search.h"
#include "platform/file_io.h"
#include "platform/path.h"
#include "striptag/manifest.h"
#include "striptag/markup/html_remover.h"
#include "striptag/markup/wide_text.h"
#include "striptag/markup/xml_remover.h"
#include "striptag/pipeline/read_ahead.h"
#include "striptag/pipeline/second_converter.h"
#include "striptag/pipeline/text_ahead.h"
#include "striptag/pipeline/write_behind.h"
#include "striptag/text/text_converter.h"

namespace {

constexpr std::size_t kOutputSize = kHtmlOutputFactor * kConversionBlockSize + kTextOutputSlack;

// Output is handed to the writer once a block's worth has gathered, so
// that small files, too, are written while they are converted; the amount
// doubles with each hand-over up to a group of blocks, so that a long file
// wakes the writer less often.
constexpr std::size_t kFirstHandOver = kConversionBlockSize;
constexpr std::size_t kLastHandOver = kBlocksPerTransfer * kConversionBlockSize;
// An output area holds what has gathered and the text of a group of
// blocks.
constexpr std::size_t kOutputAreaSize = kLastHandOver + kBlocksPerTransfer * kOutputSize;

// Every thread that converts (the main thread of a run of one job at a
// time, each worker of a parallel run) has buffers and helpers of its own:
// what is below is per thread. A worker keeps the reader and the writer:
// its file is read and written as the main thread's would be (the same
// manifest lines for a copy cut short, among others), they start only for
// a file longer than a block, and they wait on the disk, not the cores.
thread_local std::unique_ptr<unsigned char[]> input_block;
thread_local std::unique_ptr<unsigned char[]> output_block;
// The second output area: one is written behind while the other is filled.
thread_local std::unique_ptr<unsigned char[]> output_spare;
// Reads the blocks after the first ahead of their conversion; made when
// the first file of more than one block comes, and kept until the process
// ends (the run ends with exit(), which must not wait for the thread).
thread_local ReadAhead* read_ahead = nullptr;

// Writes the text of a file of more than one block behind its conversion
// (and first empties an old copy reused in place); made and kept like the
// reader.
thread_local WriteBehind* write_behind = nullptr;

// Shares each group of blocks of a long file with the converting thread
// (from the group's back while that thread takes from its front), where
// the blocks convert independently; made and kept like the reader. (On a
// worker of a parallel run only while no other worker converts: the other
// workers keep the cores busy.)
thread_local SecondConverter* second_converter = nullptr;

// The same for readable text: the pieces of a group are converted ahead
// from the back, from a guess of the state the conversion will be in there.
thread_local TextAhead* text_ahead = nullptr;

// The digests of the file under way, for the manifest; made with the first
// file of a run that keeps one.
thread_local std::unique_ptr<FileDigests> file_digests;

// The report of the conversion under way on a worker thread (a parallel
// run): its lines and outcome wait there for the main thread, which makes
// them known in walk order. Null on the main thread: lines go straight to
// standard output.
thread_local ConversionReport* current_report = nullptr;

// Set by the main thread when a parallel run is interrupted or ends: every
// worker stops between two blocks as the interrupt makes the main thread
// stop. (Workers never look at the signal's flag, which is the main
// thread's: they take no signal.)
std::atomic<bool> conversions_interrupted{false};

// The interrupt signal (on the main thread), or the interrupt or the end of
// a parallel run (on a worker).
bool stop_wanted() {
  if (current_report != nullptr) return conversions_interrupted.load(std::memory_order_relaxed);
  return break_requested != 0;
}

// Files being converted on workers just now. A worker takes the second
// converter only while its file is the only one: a long file alone in a
// parallel run (one big file, the last of a tree) is converted on two
// cores as in a run of one job, and files side by side leave it out.
std::atomic<int> conversions_under_way{0};

// Thrown on a worker when a conversion stopped for the interrupt; caught
// where the worker took up the file.
struct ConversionStopped {};

// One line of the list on standard output: `format` with the console form
// of `path` for its one %s, straight out or into the worker's report.
void say(const char* format, const std::string& path) {
  const std::string text = platform::console_text(path);
  if (current_report == nullptr) {
    std::printf(format, text.c_str());
    return;
  }
  std::vector<char> line(std::strlen(format) + text.size() + 1);
  const int n = std::snprintf(line.data(), line.size(), format, text.c_str());
  if (n > 0) current_report->messages.append(line.data(), static_cast<std::size_t>(n));
}

void mark_read_failed() {
  if (current_report)
    current_report->read_failed = true;
  else
    read_failed = true;
}

void mark_write_failed() {
  if (current_report)
    current_report->write_failed = true;
  else
    write_failed = true;
}

// The reader hands the stream back before anyone closes it.
void stop_reading_ahead() {
  if (read_ahead) read_ahead->finish();
}

// So does the writer, after its last write.
void stop_writing_behind() {
  if (write_behind) write_behind->finish();
}

static_assert(kXmlOutputFactor <= kHtmlOutputFactor, "one output area serves both removers");
static_assert(kTextOutputFactor <= kHtmlOutputFactor, "and the readable-text conversion");
static_assert(kBlocksPerTransfer <= SecondConverter::kMaxBlocks &&
                  kBlocksPerTransfer <= TextAhead::kMaxBlocks,
              "a group of blocks is shared with the second thread");

// Per-file state carried from block to block.
struct ConversionState {
  bool wide = false;
  HtmlRemoverState html;
  XmlRemoverState xml;
  TextConversion text;
};

// The one place that chooses the markup remover of a block: readable text
// with --text (of XML with the noxml setting on too), else XML removal
// when the noxml setting is on, else HTML removal.
std::size_t remove_markup(const unsigned char* block, std::size_t length,
                          ConversionState* state, unsigned char* out) {
  if (settings.text != 0) return state->text.convert(block, length, out);
  if (settings.noxml != 0) return remove_xml(block, length, settings.width, &state->xml, out);
  return remove_html(block, length, settings.width, &state->html, out);
}

// True when the blocks in hand are shared with a second converting thread
// (no other worker converts beside this one): with HTML removal without a
// line width, whose text of a block depends on nothing before it (XML
// removal carries state from block to block, and so does the column of a
// line width); with readable text, where the conversion may be guessed
// ahead (text_ahead.h).
bool blocks_convert_apart(const ConversionState& state) {
  const bool alone =
      current_report == nullptr || conversions_under_way.load(std::memory_order_relaxed) == 1;
  if (!alone) return false;
  if (settings.text != 0) return state.text.may_guess();
  return settings.noxml == 0 && settings.width <= 0;
}

// Readable text is guessed ahead where the guesses prove right: after a
// group where most did not, the blocks of the next groups are converted on
// the file's thread alone (one group's worth, then two, four, ... up to 64
// while they keep missing).
struct GuessPace {
  std::size_t alone_for = 0;   // blocks still to convert alone
  std::size_t next_alone = 1;  // groups to convert alone after the next miss
};

// Converts a group of `count` blocks of readable text with the second
// thread guessing ahead (one thread, where the group does not fit it);
// stops where the conversion wants to start again. Returns the text's
// length.
std::size_t convert_text_group(unsigned char* const* blocks, const std::size_t* sizes,
                               std::size_t count, TextConversion* text, GuessPace* pace,
                               unsigned char* out) {
  if (!text_ahead) text_ahead = new TextAhead(kConversionBlockSize);
  if (!text_ahead->start(blocks, sizes, count, *text)) {
    std::size_t n = 0;
    for (std::size_t k = 0; k < count && !text->wants_restart(); ++k)
      n += text->convert(blocks[k], sizes[k], out + n);
    return n;
  }
  const std::size_t n = text_ahead->convert(text, out);
  if (text_ahead->guesses_missed()) {
    pace->alone_for = pace->next_alone * kBlocksPerTransfer;
    if (pace->next_alone < 64) pace->next_alone *= 2;
  } else {
    pace->next_alone = 1;
  }
  return n;
}

// Reads until `want` bytes are in or the input ends or fails; sets *ended
// at the end of the input and *failed on a read error. Returns the bytes
// read.
std::size_t read_block(std::FILE* in, unsigned char* buf, std::size_t want, bool* ended,
                       bool* failed) {
  std::size_t got = 0;
  while (got < want) {
    const std::size_t n = std::fread(buf + got, 1, want - got, in);
    got += n;
    // A short count is the end or a failure; the stream tells which (and
    // has already met the end: no further read is needed to see it).
    if (got < want && (n == 0 || std::ferror(in) || std::feof(in))) {
      if (!std::feof(in))
        *failed = true;
      else
        *ended = true;
      break;
    }
  }
  return got;
}

// Empties an output reused in place, unless that is done or the writer's.
bool empty_if_due(ConversionFiles* files) {
  if (!files->to_empty) return true;
  files->to_empty = false;
  return platform::empty_output(files->output);
}

// A copy that is not complete must not pass for one: it is removed, and
// the list says so. (Emptied first: should it stay, no old text stays in
// it.)
void discard_output(ConversionFiles* files) {
  if (files->output) {
    stop_writing_behind();
    empty_if_due(files);
    std::fclose(files->output);
    files->output = nullptr;
  }
  const bool removed = files->below_mirror.empty()
                           ? platform::remove_file(files->output_path)
                           : platform::remove_file_below(option_values.mirror_dir,
                                                         files->below_mirror);
  if (removed)
    say("\nIncomplete output file %s removed", files->output_path);
  else
    say("\nIncomplete output file %s could not be removed", files->output_path);
}

void report_write_failure(ConversionFiles* files) {
  say("\nCan't write output file %s", files->output_path);
  mark_write_failed();
  discard_output(files);
}

void report_read_failure(ConversionFiles* files, const std::string& input_path) {
  say("\nCan't read input file %s", input_path);
  mark_read_failed();
  discard_output(files);
}

// Closes the output, checking the flush of its last bytes; false when that
// fails.
bool close_output(ConversionFiles* files) {
  stop_writing_behind();
  const bool emptied = empty_if_due(files);  // (an empty copy)
  const int rc = std::fclose(files->output);
  files->output = nullptr;
  return emptied && rc == 0;
}

void close_input(ConversionFiles* files) {
  stop_reading_ahead();
  std::fclose(files->input);
  files->input = nullptr;
}

// The manifest's lines of a file whose conversion ended: its input's when
// the input was read to its end, its copy's when the copy is complete.
void record_digests(ConversionFiles* files, const std::string& input_path, bool input_whole,
                    bool copy_complete) {
  if (!file_digests) return;
  stop_reading_ahead();  // (the reader adds nothing more to the digest)
  if (current_report) {
    current_report->manifest_lines += manifest_lines(file_digests.get(), input_path, input_whole,
                                                     files->output_path, copy_complete);
    return;
  }
  record_in_manifest(file_digests.get(), input_path, input_whole, files->output_path,
                     copy_complete);
}

// The interrupt is honoured between blocks: the copy under way is
// incomplete and goes, and the run ends (on a worker, the main thread
// ends it when it comes to this file).
[[noreturn]] void abort_conversion(ConversionFiles* files) {
  stop_reading_ahead();
  discard_output(files);
  if (files->input) close_input(files);
  if (current_report) throw ConversionStopped();
  end_run(USER_ABORTED);
}

}  // namespace

ConversionFiles::~ConversionFiles() {
  // An output still open here was left half-way: an exception (out of
  // memory) unwound the conversion.
  if (output) discard_output(this);
  if (input) {
    stop_reading_ahead();
    std::fclose(input);
  }
}

void alloc_conversion_buffers() {
  if (input_block) return;
  input_block.reset(new (std::nothrow) unsigned char[kConversionBlockSize]);
  output_block.reset(new (std::nothrow) unsigned char[kOutputAreaSize]);
  output_spare.reset(new (std::nothrow) unsigned char[kOutputAreaSize]);
  if (input_block && output_block && output_spare) return;
  if (current_report) throw std::bad_alloc();
  end_run(INSUFFICIENT_MEMORY);
}

bool open_conversion(const std::string& input_path, ConversionFiles* files) {
  files->input = platform::open_input(input_path, settings.follow != 0);
  if (!files->input) {
    say("\nCan't open input file %s", input_path);
    mark_read_failed();
    return false;
  }
  bool existed = false;
  const std::string& mirror = option_values.mirror_dir;
  if (mirror.empty()) {
    files->output_path = input_path + ".ttx";
  } else {
    files->below_mirror = platform::path_below_root(platform::full_path(input_path)) + ".ttx";
    files->output_path = mirror;
    if (files->output_path.back() != platform::kPathSep) files->output_path += platform::kPathSep;
    files->output_path += files->below_mirror;
  }
  // The run's record is never replaced by a copy.
  if (is_manifest_path(files->output_path)) {
    say("\nCan't open output file %s", files->output_path);
    mark_write_failed();
    close_input(files);
    return false;
  }
  if (mirror.empty())
    files->output = platform::create_output(files->output_path, false, &existed, &files->to_empty);
  else
    files->output = platform::create_output_below(mirror, files->below_mirror, &existed,
                                                  &files->to_empty);
  if (!files->output) {
    say("\nCan't open output file %s", files->output_path);
    mark_write_failed();
    close_input(files);
    return false;
  }
  // (A copy in the mirror directory lies in no directory a walk enters.)
  // (On a worker the main thread records it, in walk order.)
  if (!existed && mirror.empty()) {
    if (current_report)
      current_report->created_path = files->output_path;
    else
      platform::note_created_file(files->output_path);
  }
  // Every block comes in with one read and goes out with one write (no
  // stream buffers in between), and a failed write shows at once.
  std::setvbuf(files->input, nullptr, _IONBF, 0);
  std::setvbuf(files->output, nullptr, _IONBF, 0);
  say("\ncreated:  %s", files->output_path);
  return true;
}

namespace {

// A page converted to readable text declared, past its head, another
// character set than it was read in: both files go back to their first
// byte, and the copy is emptied (when it is next written or closed), to be
// made again. False when that fails (reported).
bool start_again(ConversionFiles* files, const std::string& input_path, bool writing_behind) {
  stop_reading_ahead();
  if (writing_behind && !write_behind->finish()) {
    report_write_failure(files);
    return false;
  }
  if (std::fseek(files->input, 0, SEEK_SET) != 0) {
    report_read_failure(files, input_path);
    return false;
  }
  if (!files->to_empty) {
    if (std::fseek(files->output, 0, SEEK_SET) != 0) {
      report_write_failure(files);
      return false;
    }
    files->to_empty = true;
  }
  return true;
}

// One pass over the input: the only one, unless a page converted to
// readable text asks to be read again in the character set it declares
// late (`charset`, for the second pass).
void convert_pass(ConversionFiles* files, const std::string& input_path,
                  const TextCharset* charset) {
  unsigned char* in = input_block.get();
  unsigned char* out = output_block.get();
  ConversionState state;
  if (charset != nullptr) state.text.fix_charset(*charset);
  if (settings.text != 0 && settings.noxml != 0) state.text.read_as_xml();
  bool read_error = false;
  bool ended = false;
  bool writing_behind = false;
  GuessPace pace;
  std::size_t filled = 0;  // output gathered in `out`, not yet handed over
  std::size_t hand_over = kFirstHandOver;
  // With a manifest, the input is digested as it is read (on the reader's
  // thread for the blocks it reads, before anything changes a block in
  // place), and the copy as it is written: on this thread for what it
  // writes itself, on the writer's thread for the blocks written behind,
  // so that neither digest lengthens the conversion.
  platform::Sha256* input_digest = nullptr;
  platform::Sha256* copy_digest = nullptr;
  if (manifest_wanted()) {
    if (!file_digests) file_digests.reset(new FileDigests);
    input_digest = &file_digests->input;
    copy_digest = &file_digests->copy;
    input_digest->restart();
    copy_digest->restart();
  }

  // A byte-order mark FF FE makes the file little-endian UTF-16; any other
  // first two bytes are the start of the first block. The mark is taken
  // from the first block read: the blocks after it start two bytes on, and
  // the first is made whole below.
  std::size_t got = read_block(files->input, in, kConversionBlockSize, &ended, &read_error);
  if (input_digest) input_digest->update(in, got);
  // (The readable-text conversion reads every byte-order mark itself.)
  if (settings.text == 0 && got >= 2 && in[0] == 0xFF && in[1] == 0xFE) {
    state.wide = true;
    got -= 2;
    std::memmove(in, in + 2, got);
  }

  // The first block is made whole (after a mark). When the input goes on
  // after it, the text is written behind the conversion (an output reused
  // in place is emptied there meanwhile), and the blocks after it come
  // from the reader's buffers: the first read of those is made here, and
  // most files end in it; the reader's thread reads on while they are
  // converted.
  if (!read_error && !ended && got < kConversionBlockSize) {
    const std::size_t more =
        read_block(files->input, in + got, kConversionBlockSize - got, &ended, &read_error);
    if (input_digest) input_digest->update(in + got, more);
    got += more;
  }
  if (!read_error && !ended && got == kConversionBlockSize) {
    if (!write_behind) write_behind = new WriteBehind;
    write_behind->start(files->output, files->to_empty, copy_digest);
    files->to_empty = false;
    writing_behind = true;
    if (!read_ahead) read_ahead = new ReadAhead(kConversionBlockSize, kBlocksPerTransfer);
    read_ahead->start(files->input, input_digest);
  }

  for (;;) {
    if (stop_wanted()) abort_conversion(files);
    // A read cut short by the interrupt signal is the interrupt, not a
    // fault of the input.
    if (read_error && stop_wanted()) abort_conversion(files);
    if (read_error) {
      stop_reading_ahead();
      report_read_failure(files, input_path);
      return;  // the input is closed with `files`
    }
    bool at_end = got < kConversionBlockSize;
    if (got == 0) break;
    // The blocks after this one that the reader holds already (the rest
    // of its read) make a group with it, shared with the second thread:
    // this thread converts from the front of the group, the second from
    // the back, and its text follows. A block that failed or holds nothing
    // is left for the next round.
    ReadAhead::Block group[kBlocksPerTransfer];
    std::size_t members = 0;
    bool left_over = false;  // group[members] waits for the next round
    const bool guess_now = settings.text == 0 || pace.alone_for == 0;
    if (pace.alone_for != 0) --pace.alone_for;
    if (!at_end && guess_now && blocks_convert_apart(state)) {
      while (members < kBlocksPerTransfer - 1 && read_ahead->next_is_in_hand()) {
        group[members] = read_ahead->take();
        if (group[members].failed || group[members].size == 0) {
          left_over = true;
          break;
        }
        at_end = group[members++].size < kConversionBlockSize;
        if (at_end) break;
      }
    }
    std::size_t n = 0;
    unsigned char* blocks[kBlocksPerTransfer] = {in};
    std::size_t sizes[kBlocksPerTransfer] = {got};
    for (std::size_t k = 0; k < members; ++k) {
      blocks[k + 1] = group[k].data;
      sizes[k + 1] = group[k].size;
    }
    if (members == 0) {
      if (state.wide) got = fold_wide(in, got);
      n = remove_markup(in, got, &state, out + filled);
    } else if (settings.text != 0) {
      n = convert_text_group(blocks, sizes, members + 1, &state.text, &pace, out + filled);
    } else {
      if (!second_converter) second_converter = new SecondConverter(kOutputSize);
      second_converter->start(blocks, sizes, members + 1, state.wide);
      for (std::size_t k = 0; second_converter->take(&k);) {
        std::size_t size = sizes[k];
        if (state.wide) size = fold_wide(blocks[k], size);
        n += remove_markup(blocks[k], size, &state, out + filled + n);
      }
      n += second_converter->finish(out + filled + n);
    }
    if (settings.text != 0 && state.text.wants_restart()) {
      const TextCharset declared = state.text.restart_charset();
      if (start_again(files, input_path, writing_behind))
        convert_pass(files, input_path, &declared);
      return;
    }
    // An output of more than one block is written behind the conversion:
    // the text of several blocks is gathered in one output area and
    // written while the other fills.
    bool written = true;
    if (!writing_behind) {
      written = empty_if_due(files) && (n == 0 || std::fwrite(out, 1, n, files->output) == n);
      if (written && copy_digest) copy_digest->update(out, n);
    } else if ((filled += n) >= hand_over) {
      written = write_behind->put(out, filled);
      if (hand_over < kLastHandOver) hand_over *= 2;
      out = out == output_block.get() ? output_spare.get() : output_block.get();
      filled = 0;
    }
    if (!written) {
      stop_reading_ahead();
      report_write_failure(files);
      const bool whole = ended || (writing_behind && read_ahead->read_to_end());
      record_digests(files, input_path, whole, false);
      return;
    }
    if (at_end) break;
    const ReadAhead::Block next = left_over ? group[members] : read_ahead->take();
    in = next.data;
    got = next.size;
    ended = next.ended;
    read_error = next.failed;
  }
  // The input was read to its end: its digest is whole from here on, and
  // a copy that fails now still leaves its input's line.
  if (writing_behind && !(write_behind->put(out, filled) && write_behind->finish())) {
    report_write_failure(files);
    record_digests(files, input_path, true, false);
    return;
  }
  // What the readable-text conversion still holds (the removers hold
  // nothing).
  const std::size_t tail = settings.text != 0 ? state.text.finish(out) : 0;
  if (settings.text != 0 && state.text.wants_restart()) {
    const TextCharset declared = state.text.restart_charset();
    if (start_again(files, input_path, false)) convert_pass(files, input_path, &declared);
    return;
  }
  if (tail != 0 && !(empty_if_due(files) && std::fwrite(out, 1, tail, files->output) == tail)) {
    report_write_failure(files);
    record_digests(files, input_path, true, false);
    return;
  }
  if (copy_digest) copy_digest->update(out, tail);
  const bool complete = close_output(files);
  if (!complete) report_write_failure(files);
  close_input(files);
  record_digests(files, input_path, true, complete);
}

}  // namespace

void convert_blocks(ConversionFiles* files, const std::string& input_path) {
  convert_pass(files, input_path, nullptr);
}

void convert_file_here(const std::string& dir, const std::string& name) {
  if (!list_output) list_output = stdout;
  const std::string input_path = dir + name;
  ConversionFiles files;
  if (!open_conversion(input_path, &files)) return;
  ++run_totals.files_done;
  convert_blocks(&files, input_path);
}

void convert_file_reported(const std::string& dir, const std::string& name,
                           ConversionReport* report) {
  // A file whose turn comes after the interrupt is not touched, as the
  // walk of one file at a time would not have come to it.
  current_report = report;
  if (stop_wanted()) {
    report->interrupted = true;
    current_report = nullptr;
    return;
  }
  conversions_under_way.fetch_add(1);
  try {
    alloc_conversion_buffers();
    const std::string input_path = dir + name;
    ConversionFiles files;
    if (open_conversion(input_path, &files)) {
      report->opened = true;
      convert_blocks(&files, input_path);
    }
  } catch (const ConversionStopped&) {
    report->interrupted = true;
  } catch (const std::bad_alloc&) {
    report->out_of_memory = true;
  }
  conversions_under_way.fetch_sub(1);
  current_report = nullptr;
}

void interrupt_conversions() { conversions_interrupted.store(true); }
