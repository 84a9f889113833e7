/*
 * Keeps the character boxes in step with the typed label and checks when the serial is complete.
 */
#include "scanning/typed_serial.h"

#include "engine/utf8.h"

void ShowTypedCharacters(const Ref<Label>& typed, const std::vector<Ref<Label>>& boxes) {
  const auto characters = utf8::Characters(typed ? typed->text : "");
  for (size_t i = 0; i < boxes.size(); ++i)
    if (boxes[i]) boxes[i]->SetText(i < characters.size() ? characters[i] : "");
}

std::optional<std::string> CompleteSerial(const Ref<Label>& typed) {
  // Counts characters, not bytes: nine plain letters and one "ñ" pass, though they take eleven
  // bytes in UTF-8.
  if (!typed || utf8::Length(typed->text) != 10) return std::nullopt;
  return utf8::Upper(typed->text);
}

void ClearTypedSerial(const Ref<Label>& typed, const std::vector<Ref<Label>>& boxes) {
  for (Label* l : boxes)
    if (l) l->SetText("");
  if (typed) typed->SetText("");
}
