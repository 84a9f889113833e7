#pragma once
// Lets a challenge record be a registered field (the video screen's current challenge), so a hook
// binding can pass it by "argFrom" and the driver can print it.
#include "catalogue/qr_code_data.h"
#include "engine/registry.h"

template <>
struct FieldCodec<QRCodeData> {
  static void Set(QRCodeData& field, const json& j, const FieldContext&) {
    if (!j.is_object()) throw std::invalid_argument("expected a challenge record");
    QRCodeData d;
    d.id = j.value("id", "");
    d.name = j.value("name", "");
    d.description = j.value("description", "");
    d.url = j.value("url", "");
    d.typecode = j.value("typecode", "");
    d.timer = j.value("timer", 0);
    field = std::move(d);
  }
  static json Get(const QRCodeData& d) {
    return json{{"id", d.id},   {"name", d.name},         {"description", d.description},
                {"url", d.url}, {"typecode", d.typecode}, {"timer", d.timer}};
  }
};
