/*
 * Turns a box key into a filled card on screen. Show joins the scene's line for that key with the
 * title and colour read from boxes.json, activates the object and starts the routine that takes it
 * down again. hide_ holds the handle of the pending routine and is zero when none waits, so code
 * that shows or hides the card has to keep it current.
 */
#include "scanning/ui_box_info.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "toolkit/label.h"
#include "toolkit/sprite.h"

namespace {
struct BoxLook {
  std::string title;
  Color colour;
};

// Read when asked: the file is small and a box is tapped now and then.
bool FindBox(const std::string& key, BoxLook* out) {
  std::ifstream in(Assets::Path("catalogue/boxes.json"));
  // With exceptions off, a missing or malformed file parses to a discarded value, which is not an
  // object, so it ends in the same false as an unknown key.
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object() || !j.contains("boxes") || !j["boxes"].is_object() || !j["boxes"].contains(key)) return false;
  const auto& box = j["boxes"][key];
  try {
    out->title = box.at("title").get<std::string>();
    out->colour = box.at("colour").get<Color>();
  } catch (const std::exception& e) {
    Log::Warning("Box info: " + key + " in boxes.json: " + e.what());
    return false;
  }
  return true;
}
}  // namespace

void UiBoxInfo::Show(const std::string& box) {
  BoxLook look;
  auto text = lines.find(box);
  // Both sources must know the key before a label is touched: a failed lookup leaves a card
  // already showing, and its countdown, as they were.
  if (text == lines.end() || !FindBox(box, &look)) {
    Log::Warning("Box info: no box " + Log::Escape(box));
    return;
  }
  if (title) title->SetText(look.title);
  if (line) line->SetText(text->second);
  if (card) card->color = look.colour;
  object().SetActive(true);
  // A new tap restarts the countdown. With seconds at 6, a second tap after 4 seconds keeps the
  // card up until second 10; without the stop, the first routine would close it at 6.
  if (hide_) StopRoutine(hide_);
  hide_ = StartRoutine(HideLater());
}

void UiBoxInfo::Hide() {
  if (hide_) StopRoutine(hide_);
  hide_ = 0;
  object().SetActive(false);
}

Routine UiBoxInfo::HideLater() {
  co_await WaitGameTime{seconds};
  // The routine is ending by itself, so its handle is dropped, not stopped.
  hide_ = 0;
  object().SetActive(false);
}

void UiBoxInfo::Describe(TypeBuilder<UiBoxInfo>& t) {
  t.Field("title", &UiBoxInfo::title)
      .Field("line", &UiBoxInfo::line)
      .Field("card", &UiBoxInfo::card)
      .Field("seconds", &UiBoxInfo::seconds)
      .Property(
          "lines", [](const UiBoxInfo& b) { return nlohmann::json(b.lines); },
          [](UiBoxInfo& b, const nlohmann::json& j) { b.lines = j.get<std::map<std::string, std::string>>(); })
      .Op("Show", &UiBoxInfo::Show)
      .Op("Hide", &UiBoxInfo::Hide);
}
