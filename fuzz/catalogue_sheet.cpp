// The catalogue sheet: any text is a sheet or one error line, and every record of a sheet has an id,
// a timer in range and an address inside the content store.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "catalogue/qr_code.h"
#include "engine/log.h"
#include "platform/content/store_address.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetConsole(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto sheet = QRCode::Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
  if (!sheet) return 0;
  const std::string store = ContentStoreAddress() + "/";
  for (const QRCodeData& d : sheet->dataArray) {
    if (d.Id().empty() || d.Timer() <= 0 || d.Timer() > 3600) std::abort();
    if (d.Url().rfind(store, 0) != 0 || !IsStoreObjectName(d.Url().substr(store.size()))) std::abort();
  }
  return 0;
}
