// Saves of the player's files as the game makes them: the stores filled from
// the shipped defaults, every file written once, then each save writes what
// changed (temporaries, fsyncs, the commit record of a set of several files,
// renames, folder fsyncs) in a folder of the build tree, so on the build's own
// file system. These write inline, so that the figure is the whole write; the
// frame's own part with the writer thread is BM_SaveHandedToTheWriter.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/runner.h"
#include "engine/services/services.h"
#include "game/data/CurDeviceWorker.h"
#include "game/data/DeviceFilesWriter.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserHavenContainer.h"
#include "game/data/UserResourcesContainer.h"

namespace {

// A started game's device storage in a fresh folder under the build tree.
struct SavingGame {
  std::filesystem::path dir = std::filesystem::path(KP_BENCH_BINARY_DIR) / "bench-storage";
  std::unique_ptr<engine::HeadlessRunner> runner;
  CurDeviceWorker* worker = nullptr;
  std::shared_ptr<CatModel> cat = std::make_shared<CatModel>();

  explicit SavingGame(DeviceFiles::WriterMode mode = DeviceFiles::WriterMode::Inline) {
    CurDeviceWorker::SetSaveMode(mode);
    std::filesystem::remove_all(dir);
    engine::Runtime::Options opt;
    opt.services = engine::Services::TestDoubles();
    opt.services.app = std::make_shared<engine::DesktopApplication>(dir.string());
    runner = std::make_unique<engine::HeadlessRunner>(opt);
    worker = runner->scene().CreateObject("Storage").AddComponent<CurDeviceWorker>();
    runner->Step();  // start-up: the shipped defaults in the stores
    UserCatsContainer::Instance().AddNewCatModel(cat);
    worker->PrepareDataToSave();  // every file written once
    CurDeviceWorker::WaitForSaves();
  }
  ~SavingGame() {
    runner.reset();
    std::filesystem::remove_all(dir);
  }
};

// One booster more or less: one changed file (boosters_data.txt).
void BM_SaveOneChangedFile(benchmark::State& state) {
  SavingGame game;
  int sign = 1;
  for (auto _ : state) {
    UserBoostersContainer::Instance().ChangeBoosterCountById(1, sign);
    sign = -sign;
    game.worker->PrepareDataToSave();
  }
}
BENCHMARK(BM_SaveOneChangedFile)->Unit(benchmark::kMillisecond);

// A won level in the shelter's time: every player file changed, one set.
void BM_SaveAllSixFiles(benchmark::State& state) {
  SavingGame game;
  int round = 0;
  for (auto _ : state) {
    ++round;
    UserContainer::Instance().SetSound(round % 2 == 0);
    UserCoreProgressContainer::Instance().AddFreeStars(1);
    game.cat->isNew = round % 2 == 0;
    UserHavenContainer::Instance().SetAdditionalSlots(round);
    UserResourcesContainer::Instance().IncreaseResourceById(1, 1);
    UserBoostersContainer::Instance().ChangeBoosterCountById(1, round % 2 ? 1 : -1);
    UserCoreProgressContainer::Instance().SetNewActiveLevel(round % 2 + 1);
    game.worker->PrepareDataToSave();
  }
}
BENCHMARK(BM_SaveAllSixFiles)->Unit(benchmark::kMillisecond);

// The end of a frame with one change, with the writer thread: the texts made
// and compared, the changed one handed over (the write itself not timed).
void BM_SaveHandedToTheWriter(benchmark::State& state) {
  SavingGame game(DeviceFiles::WriterMode::Thread);
  int sign = 1;
  for (auto _ : state) {
    UserBoostersContainer::Instance().ChangeBoosterCountById(1, sign);
    sign = -sign;
    game.worker->PrepareDataToSave();
    state.PauseTiming();
    CurDeviceWorker::WaitForSaves();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SaveHandedToTheWriter)->Unit(benchmark::kMicrosecond);

// A save with nothing changed: the six texts made and compared, nothing written.
void BM_SaveNothingChanged(benchmark::State& state) {
  SavingGame game;
  for (auto _ : state) game.worker->PrepareDataToSave();
}
BENCHMARK(BM_SaveNothingChanged)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
