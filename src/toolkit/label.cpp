/*
 * Registers the label's text, font and layout members as fields, and SetText as an operation.
 */
#include "toolkit/label.h"

void Label::Describe(TypeBuilder<Label>& t) {
  t.Field("text", &Label::text)
      .Field("fontSize", &Label::fontSize)
      .Field("bold", &Label::bold)
      .Field("font", &Label::font)
      .Field("wrap", &Label::wrap)
      .Field("alignment", &Label::alignment)
      .Op("SetText", &Label::SetText);
}
