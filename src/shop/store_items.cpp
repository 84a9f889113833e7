/*
 * Reads the store content into typed item lists and writes items back out as JSON. Load finds the
 * file and hands its text to Parse, where a table gives each list its allowed columns and a Maker.
 * Row checks a record's shape, then the Maker checks ranges and builds the item. A RowError from
 * either is logged with its list and row and ends the load, so the caller gets a complete store or
 * none. Packs are resolved in a second pass, because they may name items from any list.
 */
#include "shop/store_items.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/assets.h"
#include "engine/log.h"
#include "play/dice_look.h"
#include "profile/data_credits.h"
#include "profile/data_packs.h"
#include "profile/data_premium_credits.h"
#include "profile/data_skills.h"
#include "profile/data_skin.h"

namespace {
using json = nlohmann::json;

// Carries the reason alone; Parse catches it and adds the list and row. Other exception types are
// not caught there, so a row's checks must report through this one.
struct RowError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The JSON shape a column must have. For Look and Ids this is a first check: ReadLook examines the
// colours, and Parse later looks up the ids.
enum class Type { Text, Number, Whole, Flag, Look, Ids };
struct Column {
  const char* name;
  Type type;
  // Leaving out a required column fails the load, while an optional one gets the fallback of the
  // Row method that reads it.
  bool required;
};

// Shared by every kind of item. It has to stand above the lists built by With, because objects at
// this level are initialised in the order they are written and With copies this one.
const std::vector<Column> kBase = {{"id", Type::Text, true},           {"nameitem", Type::Text, true},
                                   {"price", Type::Number, true},      {"rankrequirement", Type::Whole, true},
                                   {"isavailable", Type::Flag, false}, {"isPremiumPrice", Type::Flag, true},
                                   {"description", Type::Text, false}, {"spritename", Type::Text, true},
                                   {"discount", Type::Number, false}};

std::vector<Column> With(std::vector<Column> own) {
  std::vector<Column> all = kBase;
  all.insert(all.end(), own.begin(), own.end());
  return all;
}

const std::vector<Column> kSkin = With({{"skinobject", Type::Look, true},
                                        {"speedlvl", Type::Whole, false},
                                        {"powerlvl", Type::Whole, false},
                                        {"chargespeedlvl", Type::Whole, false},
                                        {"distancelvl", Type::Whole, false},
                                        {"shieldlvl", Type::Whole, false},
                                        {"combolvl", Type::Whole, false},
                                        {"ultrapowerlvl", Type::Whole, false},
                                        {"typeelement", Type::Whole, false}});
const std::vector<Column> kSkill =
    With({{"nameskill", Type::Text, false}, {"level", Type::Whole, true}, {"value", Type::Number, false}});
const std::vector<Column> kCredit = With({{"isPremiumCreditReward", Type::Flag, true}, {"reward", Type::Number, true}});
const std::vector<Column> kPack = With({{"items", Type::Ids, true}});

// The upper limit for prices and rewards, and the limit in both directions for a skill's value.
constexpr float kMostCredits = 1000000;

// Ids name the widget copies in the shop's grids and sprites name files: plain words only.
bool PlainName(const std::string& s) {
  // The empty name needs its own test, as all_of is true for an empty range. The lambda takes an
  // unsigned char because isalnum is undefined for negative values.
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

void RequireSprite(const std::string& column, const std::string& name) {
  // Checked before the name becomes part of a path, so it cannot hold a slash or a dot.
  if (!PlainName(name)) throw RowError(column + " must be a plain sprite name");
  if (!std::filesystem::exists(Assets::Path("sprites/" + name + ".png")))
    throw RowError(column + " names a missing sprite " + name);
}

bool Fits(const json& v, Type type) {
  switch (type) {
    case Type::Text:
      return v.is_string();
    case Type::Number:
      // True for whole numbers too, so a price may be written 100 or 99.9.
      return v.is_number();
    case Type::Whole:
      // Goes by how the number is written: 5 passes, 5.0 is a floating-point value and does not.
      return v.is_number_integer();
    case Type::Flag:
      return v.is_boolean();
    case Type::Look:
      return v.is_object();
    case Type::Ids:
      return v.is_array() && std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_string(); });
  }
  return false;
}

// Completes the message "column price is not a number".
const char* TypeName(Type type) {
  switch (type) {
    case Type::Text:
      return "text";
    case Type::Number:
      return "a number";
    case Type::Whole:
      return "a whole number";
    case Type::Flag:
      return "true or false";
    case Type::Look:
      return "a die look";
    case Type::Ids:
      return "a list of ids";
  }
  return "";
}

// One row, checked against its kind's columns before anything is read from it.
class Row {
 public:
  // Rejects unknown columns, then wrong types, then missing required columns. Once this has
  // passed, the readers below can convert a value without testing its type again.
  Row(const json& j, const std::vector<Column>& columns) : j_(j) {
    if (!j.is_object()) throw RowError("not a record");
    for (auto& [key, value] : j.items()) {
      auto column =
          std::find_if(columns.begin(), columns.end(), [&key = key](const Column& c) { return key == c.name; });
      if (column == columns.end()) throw RowError("unknown column " + key);
      if (!Fits(value, column->type)) throw RowError("column " + key + " is not " + TypeName(column->type));
    }
    for (const Column& c : columns)
      if (c.required && !j.contains(c.name)) throw RowError(std::string("missing column ") + c.name);
  }
  bool Has(const char* name) const { return j_.contains(name); }
  const json& operator[](const char* name) const { return j_.at(name); }
  std::string Text(const char* name) const { return Has(name) ? j_.at(name).get<std::string>() : ""; }
  bool Flag(const char* name, bool fallback) const { return Has(name) ? j_.at(name).get<bool>() : fallback; }
  float Number(const char* name, float lo, float hi) const {
    // An absent optional number is 0, and that 0 is not held against the range.
    if (!Has(name)) return 0;
    double v = j_.at(name).get<double>();
    // Both limits are included, and the test is made on the double, before the value is narrowed
    // to float.
    if (!std::isfinite(v) || v < lo || v > hi) throw RowError(std::string("column ") + name + " out of range");
    return static_cast<float>(v);
  }
  int Whole(const char* name, int lo, int hi) const {
    if (!Has(name)) return 0;
    // The parser keeps non-negative integers as unsigned, so a plain 5 takes the first branch.
    // There 18446744073709551615 is refused as it stands instead of turning into -1. The upper
    // limit must not be negative, since it is cast to unsigned for the comparison.
    const json& v = j_.at(name);
    // A large unsigned value would wrap as a signed one: compare it as it is first.
    bool inRange = v.is_number_unsigned()
                       ? v.get<uint64_t>() <= static_cast<uint64_t>(hi) && static_cast<int64_t>(v.get<uint64_t>()) >= lo
                       : v.get<int64_t>() >= lo && v.get<int64_t>() <= hi;
    if (!inRange) throw RowError(std::string("column ") + name + " out of range");
    return static_cast<int>(v.get<int64_t>());
  }

 private:
  // A reference into the parsed document, so a Row must not outlive it.
  const json& j_;
};

// The first step of each Maker: it fills and checks the columns common to all kinds, and the Maker
// then adds its own.
void FillBase(const Row& row, DataStoreItem& item) {
  item.id = row.Text("id");
  if (!PlainName(item.id)) throw RowError("id must be letters, digits, '_' or '-'");
  item.nameitem = row.Text("nameitem");
  if (item.nameitem.empty()) throw RowError("empty nameitem");
  item.price = row.Number("price", 0, kMostCredits);
  item.rankrequirement = row.Whole("rankrequirement", 0, 100);
  // An item that does not mention isavailable counts as available.
  item.isavailable = row.Flag("isavailable", true);
  item.isPremiumPrice = row.Flag("isPremiumPrice", false);
  item.description = row.Text("description");
  item.spritename = row.Text("spritename");
  RequireSprite("spritename", item.spritename);
  item.discount = row.Number("discount", 0, 100);
}

DiceLook ReadLook(const json& j) {
  static const char* kColours[] = {"faceColor", "borderColor", "pipColor", "pipsColor"};
  // Row only knows that the look is an object, so unknown keys inside it are refused here.
  for (auto& [key, value] : j.items())
    if (key != "texture" && std::find(std::begin(kColours), std::end(kColours), key) == std::end(kColours))
      throw RowError("skinobject: unknown key " + key);
  DiceLook look;
  // Runs parallel to kColours: entry i of one must match entry i of the other, or a colour ends up
  // in the wrong field.
  Color* fields[] = {&look.faceColor, &look.borderColor, &look.pipColor, &look.pipsColor};
  for (size_t i = 0; i < 4; ++i) {
    if (!j.contains(kColours[i])) throw RowError(std::string("skinobject: missing ") + kColours[i]);
    // A colour that cannot be converted throws some other exception type. It is turned into a
    // RowError here, since Parse would not catch it otherwise.
    try {
      j.at(kColours[i]).get_to(*fields[i]);
    } catch (const std::exception& e) {
      throw RowError(std::string("skinobject: ") + kColours[i] + ": " + e.what());
    }
  }
  if (j.contains("texture")) {
    if (!j["texture"].is_string()) throw RowError("skinobject: texture is not text");
    look.texture = j["texture"].get<std::string>();
    // An empty texture is accepted as it is; a name must have its sprite file.
    if (!look.texture.empty()) RequireSprite("skinobject: texture", look.texture);
  }
  return look;
}

using Maker = std::function<std::shared_ptr<DataStoreItem>(const Row&, size_t position)>;

// One row of the table in Parse: the list's name in the JSON, the member it fills, the columns it
// accepts and the function that builds its items.
struct ItemList {
  const char* name;
  StoreItemList StoreItems::*list;
  const std::vector<Column>* columns;
  Maker make;
};

Maker Plain() {
  return [](const Row& row, size_t) {
    auto item = std::make_shared<DataStoreItem>();
    FillBase(row, *item);
    return item;
  };
}

// Uses the same columns as a plain item but builds its own type, which ItemJson later recognises.
Maker PremiumCredit() {
  return [](const Row& row, size_t) {
    auto item = std::make_shared<DataPremiumCredits>();
    FillBase(row, *item);
    return item;
  };
}

Maker Skin() {
  return [](const Row& row, size_t) {
    auto item = std::make_shared<DataSkin>();
    FillBase(row, *item);
    // The word may stand anywhere in the id, so skin_rubi passes.
    if (item->id.find("skin") == std::string::npos) throw RowError("a skin's id must hold the word skin");
    item->skinobject = std::make_shared<const DiceLook>(ReadLook(row["skinobject"]));
    item->speedlvl = row.Whole("speedlvl", 0, 1000);
    item->powerlvl = row.Whole("powerlvl", 0, 1000);
    item->chargespeedlvl = row.Whole("chargespeedlvl", 0, 1000);
    item->distancelvl = row.Whole("distancelvl", 0, 1000);
    item->shieldlvl = row.Whole("shieldlvl", 0, 1000);
    item->combolvl = row.Whole("combolvl", 0, 1000);
    item->ultrapowerlvl = row.Whole("ultrapowerlvl", 0, 1000);
    item->typeelement = row.Whole("typeelement", 0, 1000);
    return item;
  };
}

// A level row of one skill: its id holds that skill's word and no other buyable one.
Maker Skill(const std::string& word) {
  return [word](const Row& row, size_t position) {
    auto item = std::make_shared<DataSkills>();
    FillBase(row, *item);
    // BuyItem raises every skill whose word it finds in the id, so an id like speed_shield_1 could
    // raise two levels with one purchase.
    for (const char* w : {"speed", "power", "shield"}) {
      bool has = item->id.find(w) != std::string::npos;
      if (w == word && !has) throw RowError("a " + word + " level's id must hold the word " + word);
      if (w != word && has) throw RowError(std::string("a ") + word + " level's id must not hold the word " + w);
    }
    item->nameskill = row.Text("nameskill");
    item->level = row.Whole("level", 0, 1000);
    // Positions count from 0, so the first row must be level 0 and the next level 1. The shop and
    // its panel use the player's level as an index into these lists, and a gap or a swap would
    // offer the wrong level.
    if (item->level != static_cast<int>(position))
      throw RowError("level " + std::to_string(item->level) + " at position " + std::to_string(position));
    item->value = row.Number("value", -kMostCredits, kMostCredits);
    return item;
  };
}

Maker Credit() {
  return [](const Row& row, size_t) {
    auto item = std::make_shared<DataCredits>();
    FillBase(row, *item);
    item->isPremiumCreditReward = row.Flag("isPremiumCreditReward", false);
    item->reward = row.Number("reward", 0, kMostCredits);
    // Rewards are cut to whole numbers when granted, so 0.5 would give the player nothing.
    if (item->reward < 1) throw RowError("a credit item must reward at least 1");
    return item;
  };
}

Maker Pack() {
  return [](const Row& row, size_t) {
    auto item = std::make_shared<DataPacks>();
    FillBase(row, *item);
    return item;  // its items are resolved once every list is read
  };
}

// Rows are counted from 1 here, so index 0 of Skins reads "Skins row 1 (skin_rubi)". The row may
// be the very one that failed its checks, so its id is added only when it is present and is text.
std::string RowLabel(const char* list, size_t index, const json& row) {
  std::string label = std::string(list) + " row " + std::to_string(index + 1);
  if (row.is_object() && row.contains("id") && row["id"].is_string())
    label += " (" + row["id"].get<std::string>() + ")";
  return label;
}
}  // namespace

std::optional<StoreItems> StoreItems::Parse(const std::string& jsonText, const std::string& sourceName) {
  // Logs the reason and yields the empty result, so one return statement does both.
  auto fail = [&](const std::string& why) {
    Log::Error("Store items " + sourceName + ": " + why);
    return std::nullopt;
  };
  // The false turns parse exceptions off; malformed text gives a discarded value instead.
  json doc = json::parse(jsonText, nullptr, false);
  if (doc.is_discarded()) return fail("not valid JSON");
  if (!doc.is_object()) return fail("not a store object");
  // The order matters for packs: an id found in several lists resolves to the first list here that
  // has it.
  const std::vector<ItemList> lists = {
      {"Offers", &StoreItems::Offers, &kBase, Plain()},
      {"Skins", &StoreItems::Skins, &kSkin, Skin()},
      {"SkillsSpeed", &StoreItems::SkillsSpeed, &kSkill, Skill("speed")},
      {"SkillsPower", &StoreItems::SkillsPower, &kSkill, Skill("power")},
      {"SkillsShield", &StoreItems::SkillsShield, &kSkill, Skill("shield")},
      {"Packs", &StoreItems::Packs, &kPack, Pack()},
      {"Credits", &StoreItems::Credits, &kCredit, Credit()},
      {"PremiumCredits", &StoreItems::PremiumCredits, &kBase, PremiumCredit()},
  };
  for (auto& [key, value] : doc.items())
    if (std::none_of(lists.begin(), lists.end(), [&key = key](const ItemList& l) { return key == l.name; }))
      return fail("unknown list " + key);

  StoreItems store;
  // The pointers lead into doc, which must therefore stay alive and unchanged until the packs are
  // resolved.
  std::vector<std::pair<std::shared_ptr<DataPacks>, const json*>> packs;
  for (const ItemList& kind : lists) {
    // A list left out of the file stays empty. The test also keeps the lookup below from inserting
    // a null entry into doc.
    if (!doc.contains(kind.name)) continue;
    const json& rows = doc[kind.name];
    if (!rows.is_array()) return fail(std::string(kind.name) + " is not a list");
    // Made anew for each list, so an id must be unique within its list but may appear in another
    // one.
    std::set<std::string> ids;
    for (size_t i = 0; i < rows.size(); ++i) {
      try {
        Row row(rows[i], *kind.columns);
        auto item = kind.make(row, i);
        if (!ids.insert(item->id).second) throw RowError("id already used in " + std::string(kind.name));
        // Keeps a modifiable pointer to the pack, because the store's list holds its items as
        // const and the contents are added later.
        if (auto pack = std::dynamic_pointer_cast<DataPacks>(item)) packs.emplace_back(pack, &row["items"]);
        (store.*kind.list).push_back(std::move(item));
      } catch (const RowError& e) {
        return fail(RowLabel(kind.name, i, rows[i]) + ": " + e.what());
      }
    }
  }
  for (size_t p = 0; p < packs.size(); ++p) {
    // Pack p is also row p of the Packs list, since no other Maker builds packs and any bad row
    // has already ended the load. The error label below relies on this.
    auto& [pack, ids] = packs[p];
    for (const json& id : *ids) {
      // The first match is kept. The pack itself is left out of the search, so it cannot contain
      // itself, though it may name another pack.
      std::shared_ptr<const DataStoreItem> found;
      for (const ItemList& kind : lists)
        for (const auto& item : store.*kind.list)
          if (!found && item->id == id.get<std::string>() && item.get() != pack.get()) found = item;
      if (!found) return fail(RowLabel("Packs", p, doc["Packs"][p]) + ": unknown item " + id.get<std::string>());
      pack->items.push_back(std::move(found));
    }
  }
  return store;
}

std::optional<StoreItems> StoreItems::Load(const std::string& path) {
  std::filesystem::path p(path);
  // A relative path that exists from the working directory is used as it is, otherwise it is
  // looked up among the assets. An absolute path is never redirected.
  if (p.is_relative() && !std::filesystem::exists(p)) p = Assets::Path(path);
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    Log::Error("Store items " + p.string() + ": cannot be read");
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  // Passes the path that was really opened, so the log names the right file.
  return Parse(text.str(), p.string());
}

void to_json(nlohmann::json& j, const DataSkin& skin) {
  // Must come first, because the assignment replaces the whole JSON value and would wipe out
  // anything set before it.
  j = static_cast<const DataStoreItem&>(skin);
  j["skinobject"] = skin.skinobject ? json(*skin.skinobject) : json(nullptr);
  j["speedlvl"] = skin.speedlvl;
  j["powerlvl"] = skin.powerlvl;
  j["chargespeedlvl"] = skin.chargespeedlvl;
  j["distancelvl"] = skin.distancelvl;
  j["shieldlvl"] = skin.shieldlvl;
  j["combolvl"] = skin.combolvl;
  j["ultrapowerlvl"] = skin.ultrapowerlvl;
  j["typeelement"] = skin.typeelement;
}

// Finds the real type first, since converting the base reference directly would write the common
// columns and drop a skin's look or a skill's level.
nlohmann::json ItemJson(const DataStoreItem& item) {
  if (auto* skin = dynamic_cast<const DataSkin*>(&item)) return *skin;
  if (auto* skill = dynamic_cast<const DataSkills*>(&item)) return *skill;
  if (auto* credit = dynamic_cast<const DataCredits*>(&item)) return *credit;
  if (auto* premium = dynamic_cast<const DataPremiumCredits*>(&item)) return *premium;
  // Plain items are finished with this; a pack then adds its contents.
  json j = item;
  if (auto* pack = dynamic_cast<const DataPacks*>(&item)) {
    j["items"] = json::array();
    // Writes the ids alone, so a pack inside a pack is named and not expanded.
    for (const auto& inner : pack->items) j["items"].push_back(inner ? inner->id : "");
  }
  return j;
}

nlohmann::json ItemsJson(const StoreItemList& items) {
  // Starts as an array so that an empty list gives [] and not null. Null entries are left out,
  // which can make the result shorter than the list.
  json out = json::array();
  for (const auto& item : items)
    if (item) out.push_back(ItemJson(*item));
  return out;
}
