#pragma once
// Holds the shop's pop-up messages: objects whose tween player shows the message when played
// forward. The widgets play the first two when a purchase is refused; the others are the scene's.
#include "engine/ref.h"
#include "engine/singleton.h"

class Object;
template <class T>
class TypeBuilder;

class InGameNotificationsManager : public Singleton<InGameNotificationsManager> {
 public:
  Ref<Object> MessageInsufficentRank;
  Ref<Object> MessageInsufficentCredits;
  Ref<Object> MessageMissionComplete;
  Ref<Object> MessageMissionAdvanced;
  Ref<Object> MessageUnlocked;

  // Plays the message's animation group forward; a message without a tween player is logged.
  void Play(Object* message);

  static void Describe(TypeBuilder<InGameNotificationsManager>& t);
};
