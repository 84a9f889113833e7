/*
 * Loads the list of pictures to look for and works out how tracked images changed between two
 * frames. The loader checks entries in file order and stops at the first fault, and the comparison
 * matches poses by id alone. Neither keeps anything between calls.
 */
#include "platform/ar/image_tracking.h"

#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

const char* ToString(TrackingState state) {
  switch (state) {
    case TrackingState::None:
      return "None";
    case TrackingState::Limited:
      return "Limited";
    case TrackingState::Tracking:
      return "Tracking";
  }
  return "None";
}

bool LoadReferenceImageLibrary(const std::string& path, ReferenceImageLibrary* out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = path + ": " + why;
    return false;
  };
  std::ifstream in(path);
  if (!in) return fail("cannot read the file");
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("images") || !j["images"].is_array())
    return fail("expected {\"images\": [...]}");
  // Filled aside and moved to the caller only after the last entry passes, so a fault halfway
  // leaves the old library whole.
  ReferenceImageLibrary library;
  std::set<std::string> names;
  const fs::path folder = fs::path(path).parent_path();
  for (const auto& e : j["images"]) {
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("file") ||
        !e["file"].is_string())
      return fail("each image needs a \"name\" and a \"file\"");
    std::string name = e["name"].get<std::string>();
    if (name.empty()) return fail("an image has an empty name");
    if (!names.insert(name).second) return fail("the name " + name + " is used twice");
    // For the library ar/set.json the file a.png becomes ar/a.png.
    fs::path file = folder / e["file"].get<std::string>();
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return fail("no picture " + file.string() + " for " + name);
    library.images.push_back({name, file.string()});
  }
  *out = std::move(library);
  return true;
}

TrackedImageChanges DiffTrackedImages(const std::vector<TrackedImagePose>& before,
                                      const std::vector<TrackedImagePose>& now) {
  auto find = [](const std::vector<TrackedImagePose>& list, uint64_t id) {
    for (const auto& p : list)
      if (p.trackableId == id) return &p;
    return static_cast<const TrackedImagePose*>(nullptr);
  };
  TrackedImageChanges changes;
  // Each current pose goes to one of two lists: with ids 1 and 2 before and 2 and 3 now, 3 is
  // added, 2 is updated and, in the next loop, 1 is removed with its last known pose.
  for (const auto& p : now) (find(before, p.trackableId) ? changes.updated : changes.added).push_back(p);
  for (const auto& p : before)
    if (!find(now, p.trackableId)) changes.removed.push_back(p);
  return changes;
}
