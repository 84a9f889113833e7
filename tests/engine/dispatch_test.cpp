/*
 * Checks how listeners are called when the list changes during a call, and what happens once
 * either side is gone. A subscription object stands for one listener, and its end removes that
 * listener.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/callback.h"
#include "engine/hook.h"

namespace {
TEST(CallbackTest, ListenersRunInOrderAndRemovalAndJoiningMidDispatchFollowTheSnapshot) {
  Callback<int> cb;
  std::vector<std::string> calls;
  std::optional<Subscription> second;
  std::optional<Subscription> late;
  auto first = cb.Subscribe([&](int v) {
    calls.push_back("first" + std::to_string(v));
    second.reset();  // leaves before its turn: not called
    // Joins while the call is under way, so it misses value 1 and first hears 2, after the third
    // listener. The check keeps it from joining again.
    if (!late) late = cb.Subscribe([&](int w) { calls.push_back("late" + std::to_string(w)); });
  });
  second = cb.Subscribe([&](int v) { calls.push_back("second" + std::to_string(v)); });
  auto third = cb.Subscribe([&](int v) { calls.push_back("third" + std::to_string(v)); });
  cb.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first1", "third1"}));
  calls.clear();
  cb.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first2", "third2", "late2"}));
}

TEST(CallbackTest, DestroyedSubscriptionIsNeverCalledAndMayOutliveTheCallback) {
  int calls = 0;
  Subscription kept;
  {
    Callback<> cb;
    {
      // Ends with this inner scope, before the call below, so the counter stays 0.
      auto s = cb.Subscribe([&] { ++calls; });
    }
    cb.Invoke();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(cb.HasListeners());
    kept = cb.Subscribe([&] { ++calls; });
  }
  kept.Reset();  // the callback is gone; this must be harmless
  SUCCEED();
}

TEST(HookTest, RaiseWithoutListenersDoesNothingAndValueReachesListeners) {
  Hook<int> hook;
  hook.Raise(3);
  int got = 0;
  hook.AddListener([&](const int& v) { got = v; });
  hook.Raise(7);
  EXPECT_EQ(got, 7);
}
}  // namespace
