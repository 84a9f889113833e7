#pragma once
// A service every test of a binary uses, provided for the binary's whole run: declare one at
// namespace scope in one source file of the binary.
#include "engine/service.h"

template <class I, class T>
struct ProvidedForAllTests {
  T impl;
  ServiceScope<I> scope{&impl};
};
