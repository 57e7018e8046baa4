// Finding a game's file by name in a game folder of 100,000 entries, as the scene loader does
// for each of its records: a name in the folder's own letter case, the same name in another
// case, a CP932-byte name asked in another case, and a name through a link whose target
// walks the folder up and down. Each case reports `vs_readdir`: the time of one lookup divided
// by the time of one readdir pass over the folder, and `vs_openat`: divided by the time of a
// plain openat of the exact name; both references are measured beside it in the same
// iterations. `first_vs_readdir` is the first lookup of the case, which reads the folder.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/files.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kEntries = 100000;

std::string EntryName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "Pic%06d.BMP", i);
  return name;
}

// The game folder, made once for every case: kEntries entries, that is empty pictures, one
// of them named in CP932 bytes, a folder, and a link within the name limits whose target goes
// down into that folder and back 60 times, naming it in another case each time.
class BigFolder {
 public:
  BigFolder() {
    root_ = fs::temp_directory_path() / ("orv-folder-bench-" + std::to_string(getpid()));
    fs::create_directories(root_ / "Sub");
    for (int i = 0; i < kEntries - 3; ++i) std::ofstream(root_ / EntryName(i));
    std::ofstream(root_ / "\x8A\x47.BMP");  // 絵.BMP
    std::string target = "SUB/..";
    for (int i = 1; i < 60; ++i) target += "/SUB/..";
    fs::create_symlink(target, root_ / "up");
    dir_ = open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  ~BigFolder() {
    close(dir_);
    fs::remove_all(root_);
  }
  const fs::path& Root() const { return root_; }
  int Pictures() const { return dir_; }

 private:
  fs::path root_;
  int dir_ = -1;
};

BigFolder& Folder() {
  static BigFolder folder;
  return folder;
}

// One readdir pass over the game folder: what a lookup without kept entries costs.
void ReaddirPass(int dir) {
  int copy = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fdopendir(copy);
  size_t n = 0;
  while (dirent* e = readdir(d)) n += e->d_name[0];
  benchmark::DoNotOptimize(n);
  closedir(d);
}

void OpenExact(int dir, const std::string& name) {
  int fd = openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC);
  benchmark::DoNotOptimize(fd);
  if (fd >= 0) close(fd);
}

enum class Asked { SameCase, OtherCase, Cp932OtherCase, ThroughLink };

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The name the game data gives for entry i, asked as `asked` says.
std::string AskedName(Asked asked, int i) {
  switch (asked) {
    case Asked::SameCase:
      return EntryName(i);
    case Asked::OtherCase:
      return Lower(EntryName(i));
    case Asked::Cp932OtherCase:
      return "\x8A\x47.bmp";
    case Asked::ThroughLink:
      return Lower("up\\" + EntryName(i));
  }
  return {};
}

constexpr int kLookupsPerPass = 100;

void Lookup(benchmark::State& state) {
  BigFolder& big = Folder();
  platform::GameFolder folder(big.Root());
  const auto asked = Asked(state.range(0));
  double readdir = 0, openat = 0, lookup = 0;

  auto f0 = Clock::now();
  bool found = bool(folder.Open(AskedName(asked, 1)));
  auto f1 = Clock::now();
  ReaddirPass(big.Pictures());
  auto f2 = Clock::now();
  if (!found) state.SkipWithError("not found");
  state.counters["first_vs_readdir"] = std::chrono::duration<double>(f1 - f0).count() /
                                       std::chrono::duration<double>(f2 - f1).count();

  int i = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    ReaddirPass(big.Pictures());
    auto t1 = Clock::now();
    for (int k = 0; k < kLookupsPerPass; ++k)
      OpenExact(big.Pictures(), EntryName((i + k * 7919) % (kEntries - 3)));
    auto t2 = Clock::now();
    for (int k = 0; k < kLookupsPerPass; ++k)
      if (!folder.Open(AskedName(asked, (i + k * 7919) % (kEntries - 3))))
        state.SkipWithError("not found");
    auto t3 = Clock::now();
    i = (i + 1) % (kEntries - 3);
    readdir += std::chrono::duration<double>(t1 - t0).count();
    openat += std::chrono::duration<double>(t2 - t1).count();
    lookup += std::chrono::duration<double>(t3 - t2).count();
  }
  state.counters["vs_readdir"] = lookup / kLookupsPerPass / readdir;
  state.counters["vs_openat"] = lookup / openat;
  state.counters["us_per_lookup"] = lookup / double(state.iterations() * kLookupsPerPass) * 1e6;
}

BENCHMARK(Lookup)
    ->Arg(int(Asked::SameCase))
    ->Arg(int(Asked::OtherCase))
    ->Arg(int(Asked::Cp932OtherCase))
    ->Arg(int(Asked::ThroughLink))
    ->ArgName("asked")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
