#pragma once
// Base of the profile displays: while enabled, a display shows one value of the live player record
// and every change the game data manager announces for it.
#include <type_traits>

#include "engine/callback.h"
#include "engine/component.h"
#include "profile/game_data_manager.h"

template <class V>
class ProfileDisplay : public Component {
 protected:
  using Shown = std::remove_cvref_t<V>;
  // The manager's callback to follow, and the value it stands for now.
  virtual DataPlayerEvent<V>& Announcer(GameDataManager& data) const = 0;
  virtual Shown Current(const GameDataManager& data) const = 0;
  virtual void Show(V value) = 0;

  void OnEnabled() override {
    auto* data = GameDataManager::Instance();
    if (!data) return;
    Show(Current(*data));
    subscription_ = Announcer(*data).Subscribe([this](V value) { Show(value); });
  }
  void OnDisabled() override {
    // At shutdown the manager may be gone first; its subscription then has nothing left to remove.
    if (GameDataManager::Instance()) subscription_.Reset();
  }

 private:
  Subscription subscription_;
};
