#pragma once
// One challenge of the catalogue. Sheet records are never changed after loading.
#include <cstdint>
#include <string>

class QRCodeData {
 public:
  std::string id;  // lookup key: eight-character category prefix and two digits (QVSITU0007)
  std::string name;
  std::string description;
  std::string url;       // full video URL
  std::string typecode;  // "silaba", "categoria", "situacion", "unatras", "instruction"
  int32_t timer = 0;     // countdown length in whole seconds

  const std::string& Id() const { return id; }
  void Id(std::string v) { id = std::move(v); }
  const std::string& Name() const { return name; }
  void Name(std::string v) { name = std::move(v); }
  const std::string& Description() const { return description; }
  void Description(std::string v) { description = std::move(v); }
  const std::string& Url() const { return url; }
  void Url(std::string v) { url = std::move(v); }
  const std::string& Typecode() const { return typecode; }
  void Typecode(std::string v) { typecode = std::move(v); }
  int32_t Timer() const { return timer; }
  void Timer(int32_t v) { timer = v; }

  bool operator==(const QRCodeData&) const = default;
};

// Type codes are compared lower-cased and trimmed.
std::string NormalizedTypecode(const std::string& typecode);
