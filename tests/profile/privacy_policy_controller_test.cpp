/*
 * Checks that the notice object is active after the scene starts exactly when the stored settings
 * say the tutorial isn't completed. Each round saves the settings first and then loads a scene
 * with the manager ahead of the notice, so the manager's load supplies the value.
 */
#include "profile/privacy_policy_controller.h"

#include "engine/registry.h"
#include "profile_fixture.h"

namespace {

using PrivacyPolicyTest = ProfileTest;

TEST_F(PrivacyPolicyTest, TheNoticeShowsUntilTheTutorialIsCompleted) {
  Registry::Add<PrivacyPolicyController>("PrivacyPolicyController");
  for (bool completed : {false, true}) {
    SCOPED_TRACE(completed ? "completed" : "not completed");
    DataGame settings;
    settings.isTutorialCompleted = completed;
    ASSERT_TRUE(Store().Save("setdat", settings));
    ASSERT_TRUE(rt.engine.LoadSceneFromDescription(nlohmann::json::parse(R"({"objects": [
        {"name": "GameData", "components": [{"type": "GameDataManager"}]},
        {"name": "Notice", "components": [{"type": "PrivacyPolicyController"}]}]})"),
                                                   "3-mainmenu-screen"));
    rt.Step();
    Object* notice = rt.engine.Find("Notice");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->activeSelf(), !completed);
    // The manager survives scene changes, so without this the second round would still see the
    // settings of the first.
    Object::Destroy(&GameDataManager::Instance()->object());  // the next round loads afresh
    rt.Step();
  }
}

}  // namespace
