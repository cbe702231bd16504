// The main thread's time in file calls while the bot plays levels: the whole
// game headless on the shipped assets, a fresh data folder under the build
// tree, and this program's own fsync, renameat, openat, unlinkat and write
// (of files it opened) counting and timing each call by the thread that makes
// it. The goal is no file call on the main thread during play: the saves' writer
// thread makes them. `Inline` writes at the end of the frame, as a build
// without threads does, for comparison.
//
//   build/default/bench/save_calls_bench
//
// Counters, per level: main_calls, main_ms (the main thread's file calls and
// their time), writer_calls (the same calls on other threads), sets (save sets
// committed: with the thread, saves that queue while one is written go as one).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/runner.h"
#include "engine/scene/scene_loader.h"
#include "engine/services/services.h"
#include "game/app/GameTypes.h"
#include "game/bot/LevelBot.h"
#include "game/data/CurDeviceWorker.h"
#include "game/data/DeviceFilesWriter.h"

namespace {

std::atomic<pid_t> mainThread{0};  // the thread that runs the frames
std::atomic<bool> counting{false};
std::atomic<long> mainCalls{0}, mainNanos{0}, otherCalls{0};
// Descriptors this program opened for writing (a save's temporaries and its
// record), so that the write calls of logs and benchmark output are not counted.
constexpr int kTracked = 4096;
std::atomic<bool> tracked[kTracked];

struct Timed {
  bool main = static_cast<pid_t>(::syscall(SYS_gettid)) == mainThread;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  ~Timed() {
    if (!counting) return;
    if (!main) {
      ++otherCalls;
      return;
    }
    ++mainCalls;
    mainNanos += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
  }
};

}  // namespace

extern "C" int fsync(int fd) {
  Timed t;
  return static_cast<int>(::syscall(SYS_fsync, fd));
}
extern "C" int renameat(int oldDir, const char* oldPath, int newDir, const char* newPath) {
  Timed t;
  return static_cast<int>(::syscall(SYS_renameat, oldDir, oldPath, newDir, newPath));
}
extern "C" int unlinkat(int dir, const char* path, int flags) {
  Timed t;
  return static_cast<int>(::syscall(SYS_unlinkat, dir, path, flags));
}
extern "C" int openat(int dir, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  Timed t;
  const int fd = static_cast<int>(::syscall(SYS_openat, dir, path, flags, mode));
  if (fd >= 0 && fd < kTracked) tracked[fd] = (flags & O_ACCMODE) != O_RDONLY;
  return fd;
}
extern "C" int close(int fd) {
  if (fd >= 0 && fd < kTracked) tracked[fd] = false;
  return static_cast<int>(::syscall(SYS_close, fd));
}
extern "C" ssize_t write(int fd, const void* data, size_t size) {
  if (fd < 0 || fd >= kTracked || !tracked[fd]) return ::syscall(SYS_write, fd, data, size);
  Timed t;
  return ::syscall(SYS_write, fd, data, size);
}

namespace {

struct Figures {
  double mainCalls = 0, mainMs = 0, writerCalls = 0, sets = 0;
  bool done = false;
};

// One launch of the game on a fresh folder, the bot playing `levels` levels.
Figures Play(int levels, DeviceFiles::WriterMode mode, const std::filesystem::path& dir) {
  mainThread = static_cast<pid_t>(::syscall(SYS_gettid));
  std::filesystem::remove_all(dir);
  CurDeviceWorker::SetSaveMode(mode);
  engine::Runtime::Options opt;
  opt.services = engine::Services::TestDoubles();
  opt.services.app = std::make_shared<engine::DesktopApplication>(dir.string());
  auto runner = std::make_unique<engine::HeadlessRunner>(opt);
  RegisterGameTypes();
  engine::SceneLoader::LoadScene(runner->scene(), "scenes/main");
  auto* bot = runner->scene().CreateObject("Bot").AddComponent<LevelBot>();
  bot->settings.levelsToPlay = levels;
  runner->Step();  // start-up: the files read (not counted)
  mainCalls = mainNanos = otherCalls = 0;
  const std::uint64_t setsBefore = CurDeviceWorker::CommittedSaveSets();
  counting = true;
  Figures out;
  out.done = runner->RunUntil([&] { return runner->runtime().quitRequested().has_value(); }, 60.0 * levels);
  CurDeviceWorker::WaitForSaves();
  counting = false;
  out.mainCalls = static_cast<double>(mainCalls) / levels;
  out.mainMs = static_cast<double>(mainNanos) / 1e6 / levels;
  out.writerCalls = static_cast<double>(otherCalls) / levels;
  out.sets = static_cast<double>(CurDeviceWorker::CommittedSaveSets() - setsBefore) / levels;
  return out;
}

// Each launch in a process of its own, as the game runs: the game's stores and
// screens are the process's, and a second launch in one process would not
// start as the first did.
void BotLevels(benchmark::State& state, DeviceFiles::WriterMode mode) {
  const int levels = static_cast<int>(state.range(0));
  const auto dir = std::filesystem::path(KP_BENCH_BINARY_DIR) / "bench-save-calls";
  for (auto _ : state) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipeFds[0]);
      const Figures figures = Play(levels, mode, dir);
      [[maybe_unused]] const ssize_t n = ::syscall(SYS_write, pipeFds[1], &figures, sizeof figures);
      _exit(0);
    }
    ::close(pipeFds[1]);
    Figures figures;
    const bool read = ::read(pipeFds[0], &figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
    ::close(pipeFds[0]);
    ::waitpid(child, nullptr, 0);
    if (!read || !figures.done) state.SkipWithError("the bot did not finish its levels");
    state.counters["main_calls"] = figures.mainCalls;
    state.counters["main_ms"] = figures.mainMs;
    state.counters["writer_calls"] = figures.writerCalls;
    state.counters["sets"] = figures.sets;
  }
  std::filesystem::remove_all(dir);
}

void BM_BotLevelsWriterThread(benchmark::State& state) { BotLevels(state, DeviceFiles::WriterMode::Thread); }
void BM_BotLevelsInline(benchmark::State& state) { BotLevels(state, DeviceFiles::WriterMode::Inline); }
BENCHMARK(BM_BotLevelsWriterThread)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BotLevelsInline)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
