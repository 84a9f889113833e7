/*
 * Exposes the widget's fields by name; they hold plain data with no setters to run.
 */
#include "toolkit/widget.h"

void Widget::Describe(TypeBuilder<Widget>& t) {
  t.Field("size", &Widget::size).Field("color", &Widget::color).Field("depth", &Widget::depth);
}
