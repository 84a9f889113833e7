// The save record decoder: whatever a stored row holds, loading never fails hard; what it gives is a
// record that loads again as it is and survives a save unchanged.
#include <cstdint>
#include <cstdlib>
#include <map>

#include "engine/log.h"
#include "platform/savegame/save_game_store.h"
#include "profile/data_game.h"
#include "profile/data_notifications.h"
#include "profile/data_player.h"

namespace {
// Rows in memory: the decoder is what is fuzzed, and a database per input would hide it.
class MemoryStore : public ISaveGameStore {
 public:
  std::map<std::string, Bytes> rows;
  int keptAside = 0;

  std::optional<Bytes> Read(const std::string& id) override {
    auto it = rows.find(id);
    if (it == rows.end()) return std::nullopt;
    return it->second;
  }
  bool Write(const std::string& id, const Bytes& bytes) override {
    rows[id] = bytes;
    return true;
  }
  bool Delete(const std::string& id) override { return rows.erase(id), true; }
  std::string KeepAside(const std::string& id) override {
    auto it = rows.find(id);
    if (it == rows.end()) return "";
    std::string backup = id + ".corrupt." + std::to_string(++keptAside);
    rows[backup] = std::move(it->second);
    rows.erase(it);
    return backup;
  }
};

template <class T>
void Check(const ISaveGameStore::Bytes& bytes) {
  MemoryStore store;
  store.rows["r"] = bytes;
  auto first = store.Load<T>("r");
  if (!first) {
    if (store.keptAside != 1 || store.rows.count("r")) std::abort();  // unreadable bytes are set aside
    return;
  }
  int aside = store.keptAside;
  // Whatever a load had to repair was stored repaired: the next load changes nothing.
  if (!store.Load<T>("r") || store.keptAside != aside) std::abort();
  store.Save("r", *first);
  auto again = store.Load<T>("r");
  if (!again || !(*again == *first) || store.keptAside != aside) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetConsole(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ISaveGameStore::Bytes bytes(data, data + size);
  Check<DataPlayer>(bytes);
  Check<DataGame>(bytes);
  Check<DataNotifications>(bytes);
  return 0;
}
