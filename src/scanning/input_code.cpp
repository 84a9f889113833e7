/*
 * Lets a typed code take the same path as a scanned one. The text is upper-cased, written back to
 * the field and given to the scanner screen's OnFound, which shows the outcome.
 */
#include "scanning/input_code.h"

#include "engine/log.h"
#include "engine/object.h"
#include "engine/utf8.h"
#include "scanning/qr_code_reader_demo.h"
#include "toolkit/text_input.h"
#include "toolkit/tween.h"

void InputCode::Describe(TypeBuilder<InputCode>& t) {
  t.Op("SubmitQR", &InputCode::SubmitQR).Op("ClearInput", &InputCode::ClearInput);
}

void InputCode::SubmitQR() {
  auto* input = object().GetComponent<TextInput>();
  if (!input) return;
  std::string text = input->value();
  text = utf8::Upper(text);
  input->SetValue(text);
  auto* screen = QRCodeReaderDemo::Instance();
  if (!screen) {
    Log::Warning("No scanner screen for the typed code");
    return;
  }
  if (screen->OnFound(std::string("code"), text)) {
    Object* parent = object().parent();
    // Only a known code plays the parent's tween backwards; after an unknown one the entry stays
    // as it is for another try.
    if (auto* fade = parent ? parent->GetComponent<Tween>() : nullptr) fade->PlayReverse();
  }
}

void InputCode::ClearInput() {
  if (auto* input = object().GetComponent<TextInput>()) input->SetValue("");
}
