// A purchase killed with SIGKILL at any of its steps, or right after it, leaves a stored player
// record that holds either neither or both of its price and its grant.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "engine/log.h"
#include "platform/savegame/temp_save_game.h"
#include "play/components.h"
#include "profile/components.h"
#include "profile/data_credits.h"
#include "profile/data_skills.h"
#include "profile/data_skin.h"
#include "profile/game_data_manager.h"
#include "shop/components.h"
#include "shop/shop_manager.h"
#include "shop/ui_purchase_item.h"
#include "support/runtime.h"
#include "toolkit/components.h"

namespace {

// Forks a child for each case, which makes one purchase over a stored record and dies by SIGKILL;
// the parent then reopens the database and checks what was kept. Each kind of purchase lists the
// log lines at which to die, and a log sink in the child turns such a line into the kill. A byte
// sent through a pipe, K at a log line or E after the purchase, tells the parent where the child
// died.
constexpr int kStart = 100, kPrice = 40, kReward = 500;

struct Kind {
  const char* name;
  const char* widget;
  std::function<std::shared_ptr<const DataStoreItem>(ShopManager&)> item;
  std::vector<const char*> killPoints;  // log lines, by their start
  // Judges the grant alone. A credit pack is paid and granted in the same field, so it tests for
  // at least 500: 100 untouched and 60 paid without a grant both stay below that.
  std::function<bool(const DataPlayer&)> granted;
  // The exact balance that goes with the grant: 100 - 40 + 500 = 560 for the credit pack, 60 for
  // the skin and the skill level.
  int creditsWhenGranted;
};

std::vector<Kind> Kinds() {
  return {
      {"credit pack",
       "UiPurchaseCredit",
       [](ShopManager&) {
         auto c = std::make_shared<DataCredits>();
         c->id = "credits_500";
         c->price = kPrice;
         c->reward = kReward;
         return c;
       },
       {"YES Player CREDIT", "Im Paying "},
       [](const DataPlayer& p) { return p.credits >= kReward; },
       kStart - kPrice + kReward},
      {"skin",
       "UiPurchaseSkin",
       [](ShopManager&) {
         auto s = std::make_shared<DataSkin>();
         s->id = "skin_rubi";
         s->price = kPrice;
         return s;
       },
       {"YES Player CREDIT", "Im Paying ", "IS SKILL FINISH", "I'm Paying wiht"},
       [](const DataPlayer& p) { return !p.skinsPurchased.empty(); },
       kStart - kPrice},
      {"skill level",
       "UiPurchaseSpeed",
       [](ShopManager& shop) {
         // Three levels, so that level 1 is the next one for a new player and still has one after
         // it.
         for (int k = 0; k < 3; ++k) {
           auto s = std::make_shared<DataSkills>();
           s->id = "speed_" + std::to_string(k);
           s->level = k;
           s->price = kPrice;
           shop.SkillsSpeed.push_back(s);
         }
         return shop.SkillsSpeed[1];
       },
       {"YES Player CREDIT", "Im Paying ", "Purchased Speed"},
       [](const DataPlayer& p) { return p.speedlvl == 1; },
       kStart - kPrice},
  };
}

// The child: a fresh app state over the stored record, one purchase, killed at `killAt` (a log
// line's start) or right after the purchase. Reports through `report` where it died.
[[noreturn]] void Purchase(const std::filesystem::path& database, const Kind& kind, const std::string& killAt,
                           int report) {
  Log::SetConsole(false);
  // Store and scope are declared before the runtime, so the store is in place when the data
  // manager is spawned and outlives it.
  SqliteSaveGameStore store(database);
  ServiceScope<ISaveGameStore> storeScope(&store);
  TestRuntime rt;
  RegisterToolkitComponents();
  RegisterProfileComponents();
  RegisterPlayComponents();
  RegisterShopComponents();
  Log::AddSink([&](LogLevel, const std::string& line) {
    // An empty killAt would match the start of every line, so it is ruled out first.
    if (!killAt.empty() && line.rfind(killAt, 0) == 0) {
      // The byte goes out through a plain write before the kill, since SIGKILL allows no cleanup
      // and buffered output would be lost.
      if (write(report, "K", 1) != 1) _exit(5);
      raise(SIGKILL);
    }
  });
  // Loading on start is not switched off here as it is in the fixture, so the manager begins with
  // the record the parent stored.
  rt.Spawn(R"({"name": "GameData", "components": [{"type": "GameDataManager"}]})");
  rt.Spawn(R"({"name": "Shop", "components": [{"type": "ShopManager"}]})");
  auto roots = rt.Spawn(R"({"name": "W", "components": [{"type": ")" + std::string(kind.widget) + R"(",
      "OnCreditPurchase": [{"target": "@.", "call": "BuyItemCredits"}]}]})");
  // The child leaves with _exit so that it does not run on into the parent's test code; the byte
  // it did not send makes the parent's read fail.
  if (!GameDataManager::Instance() || roots.empty()) _exit(2);
  auto* widget = roots[0]->GetComponent<UiPurchaseItem>();
  widget->Initialize(kind.item(*ShopManager::Instance()));
  widget->Buy();
  if (write(report, "E", 1) != 1) _exit(5);
  raise(SIGKILL);
  _exit(3);
}

TEST(PurchaseCrash, AKilledPurchaseStoresNeitherOrBothOfPriceAndGrant) {
  for (const Kind& kind : Kinds()) {
    std::vector<std::string> points(kind.killPoints.begin(), kind.killPoints.end());
    points.push_back("");  // right after the purchase
    for (const std::string& killAt : points) {
      SCOPED_TRACE(std::string(kind.name) + ", killed at " + (killAt.empty() ? "the end" : "'" + killAt + "'"));
      TempFolder folder;
      auto database = SqliteSaveGameStore::FileInFolder(folder.Path());
      {
        // The block closes this store before the fork, because an open SQLite connection must not
        // be carried into a child process.
        DataPlayer start;
        start.credits = kStart;
        SqliteSaveGameStore store(database);
        ASSERT_TRUE(store.Save("brizolendat", start));
      }
      int fds[2];
      ASSERT_EQ(pipe(fds), 0);
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        close(fds[0]);
        Purchase(database, kind, killAt, fds[1]);
      }
      // The parent gives up its own write end; otherwise a child that died early would leave the
      // read waiting instead of returning 0.
      close(fds[1]);
      char where = 0;
      ASSERT_EQ(read(fds[0], &where, 1), 1) << "the child died before its kill point";
      close(fds[0]);
      int status = 0;
      waitpid(child, &status, 0);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      EXPECT_EQ(where, killAt.empty() ? 'E' : 'K');

      SqliteSaveGameStore store(database);
      auto record = store.Load<DataPlayer>("brizolendat");
      ASSERT_TRUE(record);
      // Half a purchase fails on either side: a skin without payment shows 100 instead of 60, and
      // a payment without the skin shows 60 instead of 100.
      if (kind.granted(*record)) {
        EXPECT_EQ(record->credits, kind.creditsWhenGranted) << "granted, so paid";
      } else {
        EXPECT_EQ(record->credits, kStart) << "not granted, so not paid";
      }
      if (killAt.empty()) {
        EXPECT_TRUE(kind.granted(*record)) << "a finished purchase is stored";
      }
    }
  }
}

}  // namespace
