// Consent and the rewarded payout as a player meets them: the built binary on the packaged scenes,
// with the real house ads and video, over two runs on one data folder.
#include <regex>

#include "app_fixture.h"

namespace {

std::string Value(const std::string& output, const std::string& key) {
  std::smatch m;
  if (!std::regex_search(output, m, std::regex(key + "=([^\n]*)\n"))) return "(missing)";
  return m[1];
}

TEST(AdsFlowBinary, ConsentIsAskedOnceAndAWatchedRewardedAdPaysTheShownRewardIntoTheTopBarForGood) {
  TempDir dir;
  const std::string data = " --data-dir " + (dir.path() / "data").string();
  auto first = RunBinary("--headless" + data + " --script " + dir.Write("first.txt", R"(scene 3-mainmenu-screen
frames 2
print @UiConsentDialog.showing
tap Canvas/Consent/Dialog/Decline
frames 2
print @AdvertisingManager.consent
scene 2-MainGameScreen
frames 2
call Canvas.PushPanel TimerPanel
frames 2
tap Canvas/TimerPanel/FinalBox
frames 2
print Canvas/PanelFinalBox/TopBar/Credits/Value.text
tap Canvas/PanelFinalBox/Watch
wait 0.5
print AdRewarded/Countdown.text
wait 12
print Canvas/PanelFinalBox/Reward/Name.text
print Canvas/PanelFinalBox/Status.text
print Canvas/PanelFinalBox/TopBar/Credits/Value.text
print Canvas/PanelFinalBox/TopBar/PremiumCredits/Value.text
)"));
  ASSERT_EQ(first.status, 0) << first.output;
  const std::string& out = first.output;
  EXPECT_EQ(Value(out, "@UiConsentDialog.showing"), "true") << out;
  EXPECT_EQ(Value(out, "@AdvertisingManager.consent"), "denied");
  EXPECT_EQ(Value(out, "Canvas/PanelFinalBox/TopBar/Credits/Value.text"), "0");
  EXPECT_TRUE(std::regex_search(Value(out, "AdRewarded/Countdown.text"), std::regex("^Recompensa en [0-9]+ s$")))
      << Value(out, "AdRewarded/Countdown.text");
  EXPECT_EQ(first.output.find("Rewarded ad was skipped"), std::string::npos);

  // Whatever the draw, the top bar shows what the panel says was paid, in the same words.
  const std::string reward = Value(out, "Canvas/PanelFinalBox/Reward/Name.text");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(reward, m, std::regex("([0-9]+) (créditos|créditos premium)"))) << reward;
  const bool premium = m[2] == "créditos premium";
  EXPECT_EQ(Value(out, "Canvas/PanelFinalBox/Status.text"),
            "¡Premio conseguido! +" + reward + ", ya están en tu cuenta.")
      << out;
  const std::string credits = premium ? "0" : m[1].str(), premiumCredits = premium ? m[1].str() : "0";
  // The top bar's values sit in the panel's copy of it: the first Value of the run was the one before.
  std::string after = out.substr(out.find("Canvas/PanelFinalBox/Reward/Name.text"));
  EXPECT_EQ(Value(after, "Canvas/PanelFinalBox/TopBar/Credits/Value.text"), credits);
  EXPECT_EQ(Value(after, "Canvas/PanelFinalBox/TopBar/PremiumCredits/Value.text"), premiumCredits);

  auto second = RunBinary("--headless" + data + " --script " + dir.Write("second.txt", R"(scene 3-mainmenu-screen
frames 3
print @UiConsentDialog.showing
print @AdvertisingManager.consent
print Canvas/TopBar/Credits/Value.text
print Canvas/TopBar/PremiumCredits/Value.text
)"));
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(Value(second.output, "@UiConsentDialog.showing"), "false") << "asked once only";
  EXPECT_EQ(Value(second.output, "@AdvertisingManager.consent"), "denied");
  EXPECT_EQ(Value(second.output, "Canvas/TopBar/Credits/Value.text"), credits);
  EXPECT_EQ(Value(second.output, "Canvas/TopBar/PremiumCredits/Value.text"), premiumCredits);
}

}  // namespace
