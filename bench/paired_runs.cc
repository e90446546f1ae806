// Paired runs: times several shell commands in rounds, each command once a
// round, with a sync before every run, and gives each command's time as a
// ratio to the first command's time in the same round. On a machine whose
// load changes from minute to minute, the ratio within a round is steadier
// than the ratio of two separate series. The order within a round turns by
// one each round, so no command always runs first (or right after the
// first's write-back).
//   usage: paired_runs [--runs N] [--warmup N] NAME COMMAND [NAME COMMAND]...
// Prints, for each command, the median, min and max of its times and of
// its ratios to the first command; exits 1 when a command failed.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Command {
  std::string name;
  std::string line;
  std::vector<double> seconds;
  std::vector<double> ratios;  // to the first command of the same round
};

// Runs `line` with /bin/sh; returns its time in seconds, or a negative
// number when it could not be run or did not exit with 0.
double run(const std::string& line) {
  sync();
  const auto begin = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(end - begin).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int usage() {
  std::fprintf(stderr,
               "usage: paired_runs [--runs N] [--warmup N] NAME COMMAND [NAME COMMAND]...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  int warmup = 1;
  int i = 1;
  for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0) {
      runs = std::atoi(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--warmup") == 0) {
      warmup = std::atoi(argv[i + 1]);
    } else {
      return usage();
    }
  }
  std::vector<Command> commands;
  for (; i + 1 < argc; i += 2) commands.push_back({argv[i], argv[i + 1], {}, {}});
  if (i != argc || commands.empty() || runs < 1 || warmup < 0) return usage();

  for (int w = 0; w < warmup; ++w) {
    for (const Command& c : commands) {
      if (run(c.line) < 0) {
        std::fprintf(stderr, "paired_runs: %s failed: %s\n", c.name.c_str(), c.line.c_str());
        return 1;
      }
    }
  }
  const std::size_t n = commands.size();
  std::vector<double> round(n);
  for (int r = 0; r < runs; ++r) {
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t c = (k + static_cast<std::size_t>(r)) % n;
      round[c] = run(commands[c].line);
      if (round[c] < 0) {
        std::fprintf(stderr, "paired_runs: %s failed: %s\n", commands[c].name.c_str(),
                     commands[c].line.c_str());
        return 1;
      }
    }
    for (std::size_t c = 0; c < n; ++c) {
      commands[c].seconds.push_back(round[c]);
      commands[c].ratios.push_back(round[c] / round[0]);
    }
  }

  std::printf("%-20s %10s %10s %10s   ratio to %s: median (min, max), %d rounds\n", "command",
              "median s", "min s", "max s", commands[0].name.c_str(), runs);
  for (const Command& c : commands) {
    const auto [lo, hi] = std::minmax_element(c.seconds.begin(), c.seconds.end());
    const auto [rlo, rhi] = std::minmax_element(c.ratios.begin(), c.ratios.end());
    std::printf("%-20s %10.3f %10.3f %10.3f   %.2f (%.2f, %.2f)\n", c.name.c_str(),
                median(c.seconds), *lo, *hi, median(c.ratios), *rlo, *rhi);
  }
  return 0;
}
