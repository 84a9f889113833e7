/*
 * Checks tweens that control other tweens, in parallel and in sequence, and a tween that writes a
 * clock text into a label. The composites start and stop three one-second members through their
 * enabled flags, so the tests read those flags to see who is playing. Enabling the composite
 * starts a run, and it switches itself off at the end. A second run behaves differently from the
 * first, and the tests hold that behaviour fixed.
 */
#include "toolkit/label.h"
#include "toolkit/value_tweens.h"
#include "ui/tween_concurrent.h"
#include "ui/tween_sequence.h"
#include "ui/tween_time.h"
#include "ui_fixture.h"

namespace {
// Three one-second members A, B, C and a composite of the given type over them.
std::string Group(const std::string& type) {
  // Only the composite is disabled in this JSON. The members turn out to be off after Spawn
  // because the composite switches them off, even while it is disabled itself.
  return R"({"objects": [
    {"name": "A", "components": [{"type": "PositionTween", "duration": 1, "to": [10, 0, 0]}]},
    {"name": "B", "components": [{"type": "PositionTween", "duration": 1, "to": [10, 0, 0]}]},
    {"name": "C", "components": [{"type": "PositionTween", "duration": 1, "to": [10, 0, 0]}]},
    {"name": "G", "components": [{"type": ")" +
         type + R"(", "enabled": false,
       "tweeners": ["@A", "@B", "@C"]}]}]})";
}

class CompositeTest : public UiTest {
 protected:
  Tween* Member(const char* n) { return Get<Tween>(n); }
  // The flags of A, B and C in that order. It needs a scene built by Group, since the members are
  // used without a null check.
  std::vector<bool> Playing() { return {Member("A")->enabled(), Member("B")->enabled(), Member("C")->enabled()}; }
};

TEST_F(CompositeTest, ConcurrentGroupPlaysAllAndReportsOnceAfterTheLast) {
  rt.Spawn(Group("TweenConcurrent"));
  auto* g = Get<TweenConcurrent>("G");
  int finished = 0;
  g->OnFinished.AddListener([&] { ++finished; });
  EXPECT_EQ(Playing(), (std::vector<bool>{false, false, false})) << "members start disabled";
  g->SetEnabled(true);
  EXPECT_EQ(Playing(), (std::vector<bool>{true, true, true}));
  rt.Advance(1.2);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(g->enabled());
  EXPECT_EQ(Playing(), (std::vector<bool>{false, false, false}));
  // A second run plays the members again but never reports: the count goes past three.
  g->SetEnabled(true);
  EXPECT_EQ(Playing(), (std::vector<bool>{true, true, true}));
  rt.Advance(1.2);
  EXPECT_EQ(finished, 1);
  // The count is kept between runs: three after the first, six after the second.
  EXPECT_EQ(g->finishedTweensCount, 6);
}

TEST_F(CompositeTest, SequencePlaysInOrderAndASecondRunEndsAfterTheFirstMember) {
  rt.Spawn(Group("TweenSequence"));
  auto* s = Get<TweenSequence>("G");
  int finished = 0;
  s->OnFinished.AddListener([&] { ++finished; });
  s->SetEnabled(true);
  EXPECT_EQ(Playing(), (std::vector<bool>{true, false, false}));
  // Slightly more than a member's one second, so A has ended and B has taken over, and so on for
  // each advance.
  rt.Advance(1.05);
  EXPECT_EQ(Playing(), (std::vector<bool>{false, true, false}));
  rt.Advance(1.05);
  EXPECT_EQ(Playing(), (std::vector<bool>{false, false, true}));
  rt.Advance(1.05);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(s->enabled());
  s->SetEnabled(true);
  EXPECT_EQ(Playing(), (std::vector<bool>{true, false, false}));
  rt.Advance(1.05);
  // The second report comes after about one second and not after three, as A alone was played.
  EXPECT_EQ(finished, 2);
  EXPECT_EQ(Playing(), (std::vector<bool>{false, false, false})) << "B and C do not play";
}

TEST_F(CompositeTest, EmptyGroupsNeverReportAndBeginReusesTheComposite) {
  // Neither composite has members, and both are left enabled, so they have every chance to report
  // in the three seconds below.
  auto roots = rt.Spawn(
      R"({"objects": [{"name": "E", "components": [{"type": "TweenConcurrent"}, {"type": "TweenSequence"}]}]})");
  int finished = 0;
  Get<TweenConcurrent>("E")->OnFinished.AddListener([&] { ++finished; });
  Get<TweenSequence>("E")->OnFinished.AddListener([&] { ++finished; });
  rt.Advance(3);
  EXPECT_EQ(finished, 0);
  // Begin finds the component already on the object, sets its duration and enables it, where a new
  // one would have a different address.
  TweenConcurrent* c = TweenConcurrent::Begin(*roots[0], 2.5f);
  EXPECT_EQ(c, Get<TweenConcurrent>("E"));
  EXPECT_TRUE(c->enabled());
  EXPECT_FLOAT_EQ(c->duration, 2.5f);
}

TEST(TweenTimeFormat, ClockTexts) {
  // Fractions are cut off and not rounded, so 59.9 gives 59. Hours start again after a day: 86400
  // + 3661 s would be 25:01:01 and reads 01:01:01. Negative times read as zero.
  const std::pair<float, const char*> cases[] = {
      {59.9f, "00:00:59"}, {3600, "01:00:00"}, {3661, "01:01:01"}, {86400 + 3661, "01:01:01"},
      {0.5f, "00:00:00"},  {-5, "00:00:00"},   {0, "00:00:00"},
  };
  for (auto& [t, text] : cases) EXPECT_EQ(TweenTime::getTimeFormat(t), text) << t;
}

TEST_F(CompositeTest, TweenTimeCountsALabelDown) {
  rt.Spawn(R"({"objects": [
    {"name": "New", "components": [{"type": "Label"}, {"type": "TweenTime", "duration": 2}]},
    {"name": "Down", "components": [{"type": "Label"}, {"type": "TweenTime", "duration": 2, "from": 3600, "to": 0}]}]})");
  rt.Step();
  // With neither from nor to given, the text stays at one second for the whole run.
  EXPECT_EQ(Get<Label>("New")->text, "00:00:01");
  // The clock falls 3600 s in 2 s, so one frame of 1/60 s takes off 30 s: 3600 - 30 = 3570, or
  // 00:59:30. One more second takes off 1800 and leaves 1770, or 00:29:30.
  EXPECT_EQ(Get<Label>("Down")->text, "00:59:30");  // one frame of a two-second run
  rt.Advance(1);
  EXPECT_EQ(Get<Label>("New")->text, "00:00:01");
  EXPECT_EQ(Get<Label>("Down")->text, "00:29:30");
  rt.Advance(1.1);
  EXPECT_EQ(Get<Label>("Down")->text, "00:00:00");
  EXPECT_FALSE(Get<TweenTime>("Down")->enabled());
}
}  // namespace
