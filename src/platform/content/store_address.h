#pragma once
// Address of the remote content store that challenge and instruction video URLs point at.
// The catalogue sheet holds store-relative object names; this prefix makes them full URLs.
#include <string>

// No trailing slash, e.g. "http://127.0.0.1:41234".
std::string ContentStoreAddress();
void SetContentStoreAddress(std::string address);
// address + "/" + relative, so callers never join by hand.
std::string ContentStoreUrl(const std::string& relative);
