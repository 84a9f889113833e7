#pragma once
// Turns a scene description (JSON) into detached objects: nothing runs until the engine makes
// them live. Any error leaves nothing built and is reported as one line naming the file, the
// object and the key.
//
// An object:    {"name": "Timer", "tag": "t", "active": true, "position": [x, y, z],
//                "rotation": [x, y, z], "scale": [x, y, z],
//                "components": [{"type": "Label", "text": "Hola", "OnClick": [binding, ...]}],
//                "children": [object, ...]}
// or a prefab:  {"prefab": "scanner_screen", ...overrides} (assets/prefabs/scanner_screen.json
//               holds one object). Overrides merge: components by type, children by name,
//               recursively; other keys replace.
// A binding:    {"target": "@Canvas/Timer", "call": "StartCount"}          operation by name
//               {"target": "@Canvas/Timer", "call": "CounterManager.SetDefaultTimer", "arg": 6}
//               {"target": "@Video", "call": "SetVideoDownloadAndPlay",
//                "argFrom": "@Video:VideoPlayerManager.currentData"}      a field read when raised
// References:   "@A/B" from the scene's roots (then objects kept across scenes), "@./X" and
//               "@../X" from the object holding the reference, "@." that object.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class Object;

struct BuiltObjects {
  std::vector<std::unique_ptr<Object>> roots;
  std::string error;  // empty on success
};

class SceneBuilder {
 public:
  // Reads a file and expands its prefabs; no components are made (safe off the main loop).
  static std::optional<nlohmann::json> ReadDescription(const std::filesystem::path& file, std::string* error);
  // The same for a description already in memory; `label` names it in errors.
  static std::optional<nlohmann::json> ExpandDescription(nlohmann::json description, const std::string& label,
                                                         std::string* error);
  // Builds the objects of a description's "objects" list. `label` names the source in errors.
  // `liveRoots` are searched for absolute references after the new objects.
  static BuiltObjects Build(const nlohmann::json& description, const std::string& label,
                            const std::vector<Object*>& liveRoots);
  // Builds one object (a template's copy) whose absolute references resolve against liveRoots.
  static BuiltObjects BuildOne(const nlohmann::json& objectDescription, const std::string& label,
                               const std::vector<Object*>& liveRoots, Object* futureParent);
};
