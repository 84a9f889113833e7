#pragma once
// A one-line text field. A click gives it the keyboard; typed text goes to the focused input.
// Each change raises OnChange with the new text; Enter raises OnSubmit.
#include <string>

#include "engine/hook.h"
#include "toolkit/click_area.h"
#include "toolkit/widget.h"

class TextInput : public Widget, public ClickHandler {
 public:
  int characterLimit = 0;   // 0: no limit
  bool digitsOnly = false;  // typed characters other than 0-9 are dropped
  bool upperCase = false;   // letters show (and are kept) in upper case as they are typed
  std::string placeholder;
  int fontSize = 28;
  Hook<std::string> OnChange;
  Hook<std::string> OnSubmit;

  const std::string& value() const { return value_; }
  // Sets the text (cut to the limit and filter) and raises OnChange when it changed.
  void SetValue(const std::string& v);
  void Type(const std::string& typed);  // appends
  void Backspace();
  void Submit() { OnSubmit.Raise(value_); }
  void HandleClick() override;

  static TextInput* Focused();
  static void Unfocus();

  static void Describe(TypeBuilder<TextInput>& t);

 protected:
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  std::string Filter(const std::string& v) const;
  std::string value_;
};
