#pragma once
// A choice among items; a click moves to the next item. Setting the value it already has, or a
// value that is not an item, raises nothing.
#include <string>
#include <vector>

#include "engine/hook.h"
#include "toolkit/click_area.h"
#include "toolkit/widget.h"

class PopupList : public Widget, public ClickHandler {
 public:
  std::vector<std::string> items;
  Hook<std::string> OnValueChanged;

  const std::string& value() const { return value_; }
  void SetValue(const std::string& v);
  void HandleClick() override;

  static void Describe(TypeBuilder<PopupList>& t);

 private:
  std::string value_;
};
