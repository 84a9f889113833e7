/*
 * Holds the text of an input and which input has the focus. Typing, deleting and setting all pass
 * through SetValue, which filters the text and raises OnChange when the result differs. Focus is
 * one pointer shared by all inputs, so a click on one takes it from another.
 */
#include "toolkit/text_input.h"

#include "engine/utf8.h"

namespace {
TextInput* gFocused = nullptr;
}  // namespace

// With digitsOnly and a limit of 4, "12a345" becomes "12345" and then "1234".
std::string TextInput::Filter(const std::string& v) const {
  std::string out;
  if (digitsOnly) {
    for (char c : v)
      if (c >= '0' && c <= '9') out += c;
  } else {
    for (char c : v)
      if (c != '\n' && c != '\r') out += c;
  }
  if (upperCase) out = utf8::Upper(out);
  // The limit counts characters, not bytes: Spanish text has accents.
  if (characterLimit > 0 && utf8::Length(out) > static_cast<size_t>(characterLimit))
    out = utf8::Prefix(out, static_cast<size_t>(characterLimit));
  return out;
}

void TextInput::SetValue(const std::string& v) {
  std::string next = Filter(v);
  // Compared after filtering, so a character typed past the limit raises nothing.
  if (next == value_) return;
  value_ = next;
  OnChange.Raise(value_);
}

void TextInput::Type(const std::string& typed) { SetValue(value_ + typed); }

void TextInput::Backspace() {
  if (value_.empty()) return;
  // Drops a whole character, not a byte: "sí" is three bytes long and becomes "s".
  SetValue(utf8::Prefix(value_, utf8::Length(value_) - 1));
}

void TextInput::HandleClick() { gFocused = this; }

TextInput* TextInput::Focused() { return gFocused && gFocused->IsRunning() ? gFocused : nullptr; }
void TextInput::Unfocus() { gFocused = nullptr; }

void TextInput::OnDisabled() {
  if (gFocused == this) gFocused = nullptr;
}

// Clears the shared pointer so that Focused() does not read a destroyed input.
void TextInput::OnDestroyed() {
  if (gFocused == this) gFocused = nullptr;
}

void TextInput::Describe(TypeBuilder<TextInput>& t) {
  t.Field("characterLimit", &TextInput::characterLimit)
      .Field("digitsOnly", &TextInput::digitsOnly)
      .Field("upperCase", &TextInput::upperCase)
      .Field("placeholder", &TextInput::placeholder)
      .Field("fontSize", &TextInput::fontSize)
      .Property("value", &TextInput::value, &TextInput::SetValue)
      .Hook("OnChange", &TextInput::OnChange)
      .Hook("OnSubmit", &TextInput::OnSubmit)
      .Op("SetValue", &TextInput::SetValue)
      .Op("Submit", &TextInput::Submit);
}
