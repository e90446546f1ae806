#include "striptag/jobs.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/ascii_text.h"
#include "base/exit_reason.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "base/walk.h"
#include "lib/generic7.h"
#include "platform/console.h"
#include "platform/dir_search.h"
#include "striptag/convert.h"
#include "striptag/manifest.h"

namespace {

// The default stops here: every worker keeps buffers of its own (about
// 4.5 MB), and the disk, not the processors, is the limit long before.
constexpr int kMaxDefaultJobs = 64;

// Files handed over and not yet made known, per worker: enough that a
// worker finds the next file waiting while a long one holds the oldest
// back, few enough that memory stays flat (a job holds its lines only).
constexpr std::size_t kJobsPerWorker = 4;

// One selected file, from its hand-over to the moment the main thread
// makes known what its conversion made known.
struct Job {
  std::string dir;
  std::string name;
  ConversionReport report;  // written by the worker until `done`
  bool done = false;        // guarded by the pool's mutex
  // The walk's own lines that come after this file's (after_conversions).
  std::vector<std::function<void()>> after;
};

// The workers: each takes the oldest file not yet taken and converts it.
// They run until the process ends (the run ends with exit(), which must
// not wait for them): the pool is made once and never destroyed.
class Workers {
 public:
  explicit Workers(int count) {
    // The interrupt is taken by the main thread alone, which stops the
    // workers (interrupt_conversions): they never see the signal's flag.
    const platform::InterruptsHeldBack held;
    for (int i = 0; i < count; ++i) std::thread([this] { work(); }).detach();
  }

  void hand_over(Job* job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      waiting_.push_back(job);
    }
    work_ready_.notify_one();
  }

  // Waits for `job`; meanwhile an interrupt is passed on to the workers,
  // which stop between two blocks, so that the wait ends soon.
  void wait_until_done(Job* job) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!job_done_.wait_for(lock, std::chrono::milliseconds(20), [job] { return job->done; })) {
      if (break_requested) interrupt_conversions();
    }
  }

 private:
  void work() {
    for (;;) {
      Job* job = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_ready_.wait(lock, [this] { return !waiting_.empty(); });
        job = waiting_.front();
        waiting_.pop_front();
      }
      convert_file_reported(job->dir, job->name, &job->report);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        job->done = true;
      }
      job_done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable job_done_;
  std::deque<Job*> waiting_;
};

Workers* workers = nullptr;

// Main thread only: the files handed over, oldest first.
std::deque<std::unique_ptr<Job>> outstanding;

// What one file's conversion made known, as convert_file_here would have
// made it known on the main thread. While the run ends (`ending`), nothing
// here ends it again.
void make_known(Job* job, bool ending) {
  const ConversionReport& r = job->report;
  if (!r.messages.empty()) std::fwrite(r.messages.data(), 1, r.messages.size(), stdout);
  if (r.opened) ++run_totals.files_done;
  if (r.read_failed) read_failed = true;
  if (r.write_failed) write_failed = true;
  if (!r.created_path.empty()) platform::note_created_file(r.created_path);
  const bool manifest_written = append_to_manifest(r.manifest_lines);
  if (!manifest_written) report_manifest_write_failure();
  if (r.out_of_memory) std::fputs("\nnot enough memory for the run\n", stderr);
  if (!ending) {
    if (!manifest_written) end_run(WRITE_ERROR);
    if (r.out_of_memory) end_run(INSUFFICIENT_MEMORY);
    if (r.interrupted) end_run(USER_ABORTED);
  }
  for (const std::function<void()>& action : job->after) action();
}

// True when `name` in `dir` is the copy of a file in flight (X.ttx beside
// X, left by an earlier run: an input like any other), or its copy is one
// in flight: one worker would read the file while another empties and
// writes it. Letters are compared without case (one file on Windows; on
// POSIX at worst a wait that was not needed). A few files are in flight at
// most, so the search is short.
bool copy_of_or_for_one_in_flight(const std::string& dir, const std::string& name) {
  const std::string own = upper_text(name);
  for (const std::unique_ptr<Job>& job : outstanding) {
    if (job->dir != dir) continue;
    const std::string other = upper_text(job->name);
    if (own == other + ".TTX" || other == own + ".TTX") return true;
  }
  return false;
}

void make_oldest_known(bool ending) {
  const std::unique_ptr<Job> job = std::move(outstanding.front());
  outstanding.pop_front();
  workers->wait_until_done(job.get());
  make_known(job.get(), ending);
}

}  // namespace

int conversion_jobs() {
  if (option_values.jobs > 0) return option_values.jobs;
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::max(1, std::min(cores, kMaxDefaultJobs));
}

void convert_file(const std::string& dir, const std::string& name) {
  if (!list_output) list_output = stdout;
  const int jobs = conversion_jobs();
  if (jobs <= 1) {
    convert_file_here(dir, name);
    return;
  }
  if (!workers) workers = new Workers(jobs);
  // (An interrupt that came since the walk last looked reaches the
  // workers before this file does.)
  if (break_requested) interrupt_conversions();
  while (outstanding.size() >= kJobsPerWorker * static_cast<std::size_t>(jobs))
    make_oldest_known(false);
  // A file and its copy are never converted at once: as one at a time, the
  // earlier of the two is done before the later begins.
  if (copy_of_or_for_one_in_flight(dir, name)) settle_conversions();
  std::unique_ptr<Job> job(new Job);
  job->dir = dir;
  job->name = name;
  Job* handed = job.get();
  outstanding.push_back(std::move(job));
  workers->hand_over(handed);
}

void settle_conversions() {
  while (!outstanding.empty()) make_oldest_known(false);
}

void after_conversions(std::function<void()> action) {
  if (outstanding.empty())
    action();
  else
    outstanding.back()->after.push_back(std::move(action));
}

void finish_conversions() {
  if (outstanding.empty()) return;
  interrupt_conversions();
  while (!outstanding.empty()) make_oldest_known(true);
}
