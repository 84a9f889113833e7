#pragma once
// The save-game store: one record per identifier, each encoded field by field under its field names
// (CBOR of the record's nlohmann-json form), so records gain or lose fields without breaking old saves.
// Reached through Service<ISaveGameStore>; main loop only.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

class ISaveGameStore {
 public:
  static constexpr const char* kServiceName = "ISaveGameStore";
  using Bytes = std::vector<std::uint8_t>;

  virtual ~ISaveGameStore() = default;

  // Raw rows. Read answers nothing when the identifier holds nothing (or could not be read).
  virtual std::optional<Bytes> Read(const std::string& identifier) = 0;
  // Returns once the bytes are on disk; false (and a logged error) when they are not.
  virtual bool Write(const std::string& identifier, const Bytes& bytes) = 0;
  virtual bool Delete(const std::string& identifier) = 0;
  // Moves whatever is stored under identifier to a new, unused identifier and returns it ("" on failure).
  virtual std::string KeepAside(const std::string& identifier) = 0;

  // Bytes to store under an identifier, or nothing to delete it.
  using Change = std::pair<std::string, std::optional<Bytes>>;
  // Several changes that land together: after a crash either all of them are stored or none. True
  // once all are on disk. This one applies them one by one; a store with transactions does better.
  virtual bool WriteAll(const std::vector<Change>& changes);

  // Whether saving works now. NotSaving: what was saved since the last success is kept in memory
  // and stored again once it can be; reads see it. Unreadable: the stored records could not be read
  // at all, so what the app holds is not the player's own and nothing is stored over them.
  enum class Health { Saving, NotSaving, Unreadable };
  virtual Health health() const { return Health::Saving; }

  // The record stored under identifier. Nothing when nothing is stored, and also when the stored
  // bytes are not a readable record: those are kept aside under a backup identifier and logged.
  // A record whose fields had to change to fit their types (a number out of range or not finite) is
  // used as changed, stored so, and its original bytes kept aside, with one line naming the fields.
  template <class T>
  std::optional<T> Load(const std::string& identifier);
  // The stored record, or fallback itself when there is none.
  template <class T>
  T Load(const std::string& identifier, T fallback) {
    if (auto stored = Load<T>(identifier)) return std::move(*stored);
    return fallback;
  }
  template <class T>
  bool Save(const std::string& identifier, const T& record) {
    return Write(identifier, nlohmann::json::to_cbor(nlohmann::json(record)));
  }

 protected:
  // The record's JSON object, or nothing with the reason in why.
  static std::optional<nlohmann::json> Decode(const Bytes& bytes, std::string* why);
  // Logs the one error line for an unreadable record and moves its bytes aside.
  void SetAsideUnreadable(const std::string& identifier, const std::string& why);
  // "'credits' (1099511627776 -> 2147483647)" for every field present in both whose value differs;
  // empty when the decoded record kept every stored value.
  static std::string ChangedFields(const nlohmann::json& stored, const nlohmann::json& decoded);
  // Keeps the original bytes aside, stores the repaired record and logs the one line.
  void SetAsideRepaired(const std::string& identifier, const Bytes& repaired, const std::string& changes);
};

template <class T>
std::optional<T> ISaveGameStore::Load(const std::string& identifier) {
  auto bytes = Read(identifier);
  if (!bytes) return std::nullopt;
  std::string why;
  if (auto object = Decode(*bytes, &why)) {
    try {
      T record{};
      object->get_to(record);
      nlohmann::json decoded(record);
      std::string changes = ChangedFields(*object, decoded);
      if (!changes.empty()) SetAsideRepaired(identifier, nlohmann::json::to_cbor(decoded), changes);
      return record;
    } catch (const nlohmann::json::exception& e) {
      why = e.what();
    }
  }
  SetAsideUnreadable(identifier, why);
  return std::nullopt;
}
