/*
 * A click turns the click area off and starts a routine that turns it back on after the interval;
 * both share holding_ with the enable handler, which ends a hold early.
 */
#include "ui/ui_limit_click_time.h"

#include "engine/object.h"
#include "toolkit/click_area.h"

namespace {
Routine Release(UILimitClickTime& self, ClickArea* area, float interval, bool& holding) {
  co_await WaitGameTime{interval};
  holding = false;
  if (area) area->SetEnabled(true);
  (void)self;
}
}  // namespace

void UILimitClickTime::OnFirstRun() {
  _boxCollider = object().GetComponent<ClickArea>();
  if (_boxCollider) _boxCollider->listener = [this] { OnClick(); };
}

// A hold cut short by the object being switched off must not leave the button dead for good.
void UILimitClickTime::OnEnabled() {
  if (holding_ && _boxCollider) {
    holding_ = false;
    _boxCollider->SetEnabled(true);
  }
}

void UILimitClickTime::OnClick() {
  // OnClick is public and can run without a click area; the component then removes itself and
  // returns before a hold starts.
  if (!_boxCollider) {
    object().RemoveComponent(this);
    return;
  }
  _boxCollider->SetEnabled(false);
  holding_ = true;
  StartRoutine(Release(*this, _boxCollider, _chickInterval, holding_));
}

void UILimitClickTime::Describe(TypeBuilder<UILimitClickTime>& t) {
  t.Field("_chickInterval", &UILimitClickTime::_chickInterval).Field("_boxCollider", &UILimitClickTime::_boxCollider);
}
