#pragma once
// Text. Wraps inside its width when `wrap` is set; the driver prints and sets its text.
#include <string>

#include "toolkit/widget.h"

class Label : public Widget {
 public:
  std::string text;
  int fontSize = 28;
  bool bold = false;
  std::string font;  // "display": the title face (big numbers too); anything else: body text
  bool wrap = true;
  std::string alignment = "center";  // "left", "center", "right"

  void SetText(const std::string& t) { text = t; }
  std::optional<std::string> DisplayText() const override { return text; }
  bool SetDisplayText(const std::string& t) override {
    text = t;
    return true;
  }

  static void Describe(TypeBuilder<Label>& t);
};
