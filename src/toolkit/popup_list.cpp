/*
 * Moves the choice among the items and announces it; clicks go through SetValue, so they meet the
 * same checks as direct setting.
 */
#include "toolkit/popup_list.h"

#include <algorithm>

void PopupList::SetValue(const std::string& v) {
  if (v == value_) return;
  if (std::find(items.begin(), items.end(), v) == items.end()) return;
  value_ = v;
  OnValueChanged.Raise(v);
}

void PopupList::HandleClick() {
  if (items.empty()) return;
  auto it = std::find(items.begin(), items.end(), value_);
  // With 3 items, index 2 wraps to (2 + 1) % 3 = 0; a value not in the list leads to the first
  // item.
  size_t next = it == items.end() ? 0 : (static_cast<size_t>(it - items.begin()) + 1) % items.size();
  SetValue(items[next]);
}

void PopupList::Describe(TypeBuilder<PopupList>& t) {
  t.Field("items", &PopupList::items)
      .Property("value", &PopupList::value, &PopupList::SetValue)
      .Hook("OnValueChanged", &PopupList::OnValueChanged)
      .Op("SetValue", &PopupList::SetValue);
}
