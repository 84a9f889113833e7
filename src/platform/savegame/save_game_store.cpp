#include "platform/savegame/save_game_store.h"

#include <cmath>

#include "engine/log.h"

namespace {
// Our records are an object of plain fields and lists; anything nested deeper is not one of them.
constexpr int kMaxDepth = 32;

// Reads the bytes once without building anything and stops at the first level too deep, before the
// decoder's recursion (one stack frame per level) can run out of stack.
class DepthCheck : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool tooDeep = false;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool key(string_t&) override { return true; }
  bool start_object(std::size_t) override { return Enter(); }
  bool end_object() override { return Leave(); }
  bool start_array(std::size_t) override { return Enter(); }
  bool end_array() override { return Leave(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override { return false; }

 private:
  bool Enter() {
    tooDeep = ++depth_ > kMaxDepth;
    return !tooDeep;
  }
  bool Leave() {
    --depth_;
    return true;
  }
  int depth_ = 0;
};
}  // namespace

std::optional<nlohmann::json> ISaveGameStore::Decode(const Bytes& bytes, std::string* why) {
  try {
    DepthCheck depth;
    nlohmann::json::sax_parse(bytes, &depth, nlohmann::json::input_format_t::cbor, /*strict=*/true);
    if (depth.tooDeep) {
      *why = "nested more than " + std::to_string(kMaxDepth) + " levels deep";
      return std::nullopt;
    }
    auto value = nlohmann::json::from_cbor(bytes, /*strict=*/true, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
      *why = "not valid CBOR";
      return std::nullopt;
    }
    if (!value.is_object()) {
      *why = "not a record";
      return std::nullopt;
    }
    // Texts must be UTF-8: a record that cannot be printed would fail later, far from here.
    (void)value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    return value;
  } catch (const nlohmann::json::exception& e) {
    *why = e.what();
    return std::nullopt;
  }
}

bool ISaveGameStore::WriteAll(const std::vector<Change>& changes) {
  bool all = true;
  for (const auto& [identifier, bytes] : changes) all = (bytes ? Write(identifier, *bytes) : Delete(identifier)) && all;
  return all;
}

void ISaveGameStore::SetAsideUnreadable(const std::string& identifier, const std::string& why) {
  std::string backup = KeepAside(identifier);
  if (backup.empty()) {
    Log::Error("Save-game record '" + identifier + "' cannot be read (" + why +
               ") and could not be kept aside; using defaults");
    return;
  }
  Log::Error("Save-game record '" + identifier + "' cannot be read (" + why + "); kept aside as '" + backup +
             "', using defaults");
}

namespace {
std::string Shown(const nlohmann::json& value) {
  if (value.is_number_float()) {
    double v = value.get<double>();
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  }
  return Log::Escape(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Floats are stored widened to double, so a float field keeps its value when the float of the
// stored number is the float it holds.
bool SameValue(const nlohmann::json& stored, const nlohmann::json& decoded) {
  if (decoded.is_number_float() && stored.is_number())
    return static_cast<float>(stored.get<double>()) == static_cast<float>(decoded.get<double>());
  return stored == decoded;
}
}  // namespace

std::string ISaveGameStore::ChangedFields(const nlohmann::json& stored, const nlohmann::json& decoded) {
  std::string changes;
  if (!decoded.is_object()) return changes;
  for (auto& [key, value] : decoded.items()) {
    auto it = stored.find(key);
    if (it == stored.end() || SameValue(*it, value)) continue;
    if (!changes.empty()) changes += ", ";
    changes += "'" + Log::Escape(key) + "' (" + Shown(*it) + " -> " + Shown(value) + ")";
  }
  return changes;
}

void ISaveGameStore::SetAsideRepaired(const std::string& identifier, const Bytes& repaired,
                                      const std::string& changes) {
  std::string backup = KeepAside(identifier);
  // Stored at once: with the original moved aside, a crash before the next save would lose the record.
  if (!backup.empty()) Write(identifier, repaired);
  Log::Error("Save-game record '" + identifier + "' had values out of range, clamped: " + changes +
             (backup.empty() ? "; the original could not be kept aside" : "; original kept aside as '" + backup + "'"));
}
