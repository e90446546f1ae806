// Files converted in parallel (--jobs=N): the walk hands each selected file
// to a fixed set of worker threads, and the main thread makes known what
// each conversion made known, in walk order, so that standard output, the
// error stream, the totals, the manifest and the exit status are those of
// a run of one file at a time. convert_file, settle_conversions and
// after_conversions (declared in base/walk.h) are defined here.
#ifndef STRIPTAG_JOBS_H_
#define STRIPTAG_JOBS_H_

/// The number of files converted at once: --jobs=N (JOBS=N), else the
/// machine's processors (at most 64), at least 1. With 1 every file is
/// converted on the main thread, as before there were workers.
int conversion_jobs();

/// For the run's end, before its summary: makes every conversion under way
/// stop at its next block (its incomplete copy removed and named), keeps
/// the later ones from starting, and makes known, in walk order, what each
/// outstanding file made known (a copy finished before the stop is kept
/// and listed). Never ends the run itself. Nothing in a run of one job.
void finish_conversions();

#endif  // STRIPTAG_JOBS_H_
