#pragma once
// The typed-serial entry of the scanner screens: the typed text in one label (written by a text
// input bound in scene data) and one box label per character.
#include <optional>
#include <string>
#include <vector>

#include "engine/ref.h"
#include "toolkit/label.h"

// Box i shows character i of the typed text, or nothing past its end ("ñ" fills one box).
void ShowTypedCharacters(const Ref<Label>& typed, const std::vector<Ref<Label>>& boxes);
// The typed text upper-cased when it has exactly ten characters; none otherwise.
std::optional<std::string> CompleteSerial(const Ref<Label>& typed);
// Empties every box, then the typed text.
void ClearTypedSerial(const Ref<Label>& typed, const std::vector<Ref<Label>>& boxes);
