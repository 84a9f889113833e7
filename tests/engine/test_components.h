/*
 * Supplies the components the engine tests build objects from; scenes can name them once
 * RegisterTestComponents has run. A hook raised on one Probe can call operations on another, whose
 * plain fields keep what arrived for the test to read. Probe's lifecycle callbacks write to one
 * journal shared by the process. Manager survives scene changes, and UsesThing depends on a
 * service that a test has to provide.
 */
#pragma once
// Components that record their moments into a shared journal, for lifecycle tests.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/hook.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/singleton.h"

// A static inside an inline function is one object for the whole program, so entries from earlier
// tests in the same process remain until someone clears them.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

class Probe : public Component {
 public:
  std::string label = "probe";
  int number = 0;
  float ratio = 0;
  std::vector<std::string> words;
  Ref<Probe> other;
  Hook<> OnPing;
  Hook<int> OnNumber;
  int pings = 0;
  // Starts at -1 so that a Take(0) can be told from no call at all.
  int lastArg = -1;
  std::string lastText;

  void Ping() { ++pings; }
  void Take(int v) { lastArg = v; }
  void TakeText(std::string s) { lastText = std::move(s); }
  void RaisePing() { OnPing.Raise(); }

  static void Describe(TypeBuilder<Probe>& t) {
    t.Field("label", &Probe::label)
        .Field("number", &Probe::number)
        .Field("ratio", &Probe::ratio)
        .Field("words", &Probe::words)
        .Field("other", &Probe::other)
        .Hook("OnPing", &Probe::OnPing)
        .Hook("OnNumber", &Probe::OnNumber)
        .Op("Ping", &Probe::Ping)
        .Op("Take", &Probe::Take)
        .Op("TakeText", &Probe::TakeText)
        .Op("RaisePing", &Probe::RaisePing);
  }

 protected:
  // The label is read at the moment itself, so entries follow its current value; with the default
  // label creation gives "probe.created".
  void Note(const char* moment) { Journal().push_back(label + "." + moment); }
  void OnCreated() override { Note("created"); }
  void OnFirstRun() override { Note("first"); }
  void OnEnabled() override { Note("enabled"); }
  void OnDisabled() override { Note("disabled"); }
  void OnFrame() override { Note("frame"); }
  void OnQuit() override { Note("quit"); }
  void OnDestroyed() override { Note("destroyed"); }
};

class Manager : public Singleton<Manager> {
 public:
  int value = 0;
  Ref<Probe> probe;  // a kept manager pointing into a scene
  Ref<Object> place;
  static void Describe(TypeBuilder<Manager>& t) {
    t.Field("value", &Manager::value).Field("probe", &Manager::probe).Field("place", &Manager::place);
  }

 protected:
  void OnCreated() override { object().KeepAcrossScenes(); }
};

// A service only some tests provide.
class IThing {
 public:
  static constexpr const char* kServiceName = "IThing";
  virtual ~IThing() = default;
};

class UsesThing : public Component {
 public:
  static void Describe(TypeBuilder<UsesThing>& t) { t.Needs<IThing>(); }
};

inline void RegisterTestComponents() {
  Registry::Add<Probe>("Probe");
  Registry::Add<Manager>("Manager");
  Registry::Add<UsesThing>("UsesThing");
}
