// Cost of storing and loading the player record: each save is a synced commit.
#include <benchmark/benchmark.h>

#include "engine/log.h"
#include "platform/savegame/temp_save_game.h"
#include "profile/data_player.h"

namespace {

DataPlayer Player() {
  DataPlayer p;
  p.credits = 1234;
  p.rank = 5;
  for (int i = 0; i < 30; ++i) p.skinsPurchased.push_back("skin_item_" + std::to_string(i));
  return p;
}

void BM_SavePlayer(benchmark::State& state) {
  Log::SetConsole(false);
  TempSaveGame temp;
  DataPlayer p = Player();
  for (auto _ : state) {
    // The credits change before every save, so no two saves in the run write the same record.
    ++p.credits;
    if (!temp.Store().Save("brizolendat", p)) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SavePlayer)->Unit(benchmark::kMicrosecond);

void BM_LoadPlayer(benchmark::State& state) {
  Log::SetConsole(false);
  TempSaveGame temp;
  // The one save before the loop gives each timed load a record to find.
  temp.Store().Save("brizolendat", Player());
  for (auto _ : state) benchmark::DoNotOptimize(temp.Store().Load<DataPlayer>("brizolendat"));
}
BENCHMARK(BM_LoadPlayer)->Unit(benchmark::kMicrosecond);

void BM_OpenStore(benchmark::State& state) {
  Log::SetConsole(false);
  TempFolder folder;
  auto file = SqliteSaveGameStore::FileInFolder(folder.Path());
  { SqliteSaveGameStore(file).Save("brizolendat", Player()); }
  for (auto _ : state) {
    // The file was created and filled by a temporary store that closed before timing began, so
    // each iteration measures opening an existing save file. It includes the close as well,
    // because the store is destroyed at the end of the loop body.
    SqliteSaveGameStore store(file);
    benchmark::DoNotOptimize(store.IsOpen());
  }
}
BENCHMARK(BM_OpenStore)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
