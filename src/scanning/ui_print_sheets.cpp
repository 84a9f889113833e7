/*
 * Writes the printable sheets in two steps: the press puts up a waiting text and starts a routine,
 * and one frame later that routine finds the folder, writes the PDF and tries to open it. Each way
 * out of the routine leaves a sentence in the status label. printing_ is set only between the
 * press and the routine's resumption.
 */
#include "scanning/ui_print_sheets.h"

#include "engine/log.h"
#include "engine/service.h"
#include "platform/barcode/barcode.h"
#include "platform/sharing/mobile_services.h"
#include "scanning/sheets_pdf.h"
#include "toolkit/label.h"

void UiPrintSheets::Say(const std::string& text) {
  if (statusLabel) statusLabel->SetText(text);
}

void UiPrintSheets::PrintCardsAndBoards() {
  if (printing_) return;  // one sheet at a time
  Say("Preparando la hoja…");
  printing_ = StartRoutine(Print());
}

Routine UiPrintSheets::Print() {
  co_await NextFrame{};
  // Cleared before the work so that no early co_return can leave the button locked. Nothing below
  // awaits, so no second press can start in between.
  printing_ = 0;
  IMobileServices& kit = Service<IMobileServices>::Get();
  const std::filesystem::path folder = kit.DocumentsFolder();
  if (folder.empty()) {
    Log::Warning("Sheets: no documents folder");
    Say("No hay una carpeta de documentos donde guardar la hoja.");
    co_return;
  }
  const std::filesystem::path file = folder / kFileName;
  // The folder by its own name: a whole path rarely fits a line.
  const std::filesystem::path named = folder.has_filename() ? folder : folder.parent_path();
  // A path ending in a separator has no file name, so its parent supplies it: "/data/Documentos/"
  // shows as «Documentos». A bare root has no name at either step and is shown whole.
  const std::string where = "«" + (named.has_filename() ? named.filename() : named).string() + "»";
  std::string error;
  if (!WriteCardsAndBoardsPdf(file, &error)) {
    Log::Warning("Sheets: " + error);
    Say("No se pudo guardar la hoja en " + where + ".");
    co_return;
  }
  // Set after a successful write, so a failed attempt keeps the path of the sheet before it.
  lastFile_ = file;
  Log::Info("Sheets written to " + file.string());
  if (kit.OpenDocument(file)) {
    Say("Hoja guardada en " + where + ": imprímela al 100 %.");
  } else {
    // The file is already written when opening fails; its name is added so that the player can
    // find it by hand.
    Say("Hoja guardada en " + where + " como «" + kFileName + "».");
  }
}

void UiPrintSheets::Describe(TypeBuilder<UiPrintSheets>& t) {
  t.Needs<IMobileServices>().Needs<IBarcodes>();
  t.Field("statusLabel", &UiPrintSheets::statusLabel).Op("PrintCardsAndBoards", &UiPrintSheets::PrintCardsAndBoards);
}
