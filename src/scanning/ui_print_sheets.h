#pragma once
// Ajustes' «Imprimir cartas y tableros»: writes the card sheet and the board sheet as one A4 PDF
// into the player's documents folder and asks the desktop to show it, saying on screen where it is.
// The sheets take a moment to draw: the text "Preparando la hoja…" shows first, the work follows
// on the next frame. Main loop only.
#include <filesystem>

#include "engine/component.h"
#include "engine/registry.h"

class Label;

class UiPrintSheets : public Component {
 public:
  static constexpr const char* kFileName = "Quimbaro - cartas y tableros.pdf";
  Ref<Label> statusLabel;  // what happened, in a sentence; may be unset

  void PrintCardsAndBoards();
  // Where the last sheet went (empty before one is written).
  const std::filesystem::path& lastFile() const { return lastFile_; }

  static void Describe(TypeBuilder<UiPrintSheets>& t);

 private:
  Routine Print();
  void Say(const std::string& text);
  RoutineHandle printing_ = 0;
  std::filesystem::path lastFile_;
};
