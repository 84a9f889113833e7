#include "toolkit/text_input.h"

namespace {
TextInput* gFocused = nullptr;

// Length in characters, not bytes: Spanish text has accents.
size_t Utf8Length(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string Utf8Prefix(const std::string& s, size_t chars) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (n == chars) return s.substr(0, i);
      ++n;
    }
  }
  return s;
}
}  // namespace

std::string TextInput::Filter(const std::string& v) const {
  std::string out;
  if (digitsOnly) {
    for (char c : v)
      if (c >= '0' && c <= '9') out += c;
  } else {
    for (char c : v)
      if (c != '\n' && c != '\r') out += c;
  }
  if (characterLimit > 0 && Utf8Length(out) > static_cast<size_t>(characterLimit))
    out = Utf8Prefix(out, static_cast<size_t>(characterLimit));
  return out;
}

void TextInput::SetValue(const std::string& v) {
  std::string next = Filter(v);
  if (next == value_) return;
  value_ = next;
  OnChange.Raise(value_);
}

void TextInput::Type(const std::string& typed) { SetValue(value_ + typed); }

void TextInput::Backspace() {
  if (value_.empty()) return;
  size_t i = value_.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(value_[i]) & 0xC0) == 0x80) --i;
  SetValue(value_.substr(0, i));
}

void TextInput::HandleClick() { gFocused = this; }

TextInput* TextInput::Focused() { return gFocused && gFocused->IsRunning() ? gFocused : nullptr; }
void TextInput::Unfocus() { gFocused = nullptr; }

void TextInput::OnDisabled() {
  if (gFocused == this) gFocused = nullptr;
}

void TextInput::OnDestroyed() {
  if (gFocused == this) gFocused = nullptr;
}

void TextInput::Describe(TypeBuilder<TextInput>& t) {
  t.Field("characterLimit", &TextInput::characterLimit)
      .Field("digitsOnly", &TextInput::digitsOnly)
      .Field("placeholder", &TextInput::placeholder)
      .Field("fontSize", &TextInput::fontSize)
      .Property("value", &TextInput::value, &TextInput::SetValue)
      .Hook("OnChange", &TextInput::OnChange)
      .Hook("OnSubmit", &TextInput::OnSubmit)
      .Op("SetValue", &TextInput::SetValue)
      .Op("Submit", &TextInput::Submit);
}
