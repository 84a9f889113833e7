/*
 * Registers the toolkit and UI components before a test spawns its scene, and finds components by
 * path, giving null when the object is missing.
 */
#pragma once
#include <gtest/gtest.h>

#include "engine/log.h"
#include "support/runtime.h"
#include "toolkit/components.h"

void RegisterUiComponents();

class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    RegisterToolkitComponents();
    RegisterUiComponents();
  }
  TestRuntime rt;
  LogCapture log;
  template <class T>
  T* Get(const std::string& path) {
    Object* o = rt.engine.Find(path);
    return o ? o->GetComponent<T>() : nullptr;
  }
};
