#pragma once
// Address of the remote content store that challenge and instruction video URLs point at.
// The catalogue sheet holds store-relative object names; this prefix makes them full URLs.
#include <string>
#include <string_view>

// No trailing slash, e.g. "http://127.0.0.1:41234".
std::string ContentStoreAddress();
void SetContentStoreAddress(std::string address);
// address + "/" + relative, so callers never join by hand.
std::string ContentStoreUrl(const std::string& relative);

// An http:// or https:// address of printable ASCII: a host name or [IPv6] address, an optional port,
// a path without dot segments, and neither credentials (addresses are logged), query nor fragment
// (the object names are appended to it). False with the reason, in Spanish for the command line.
bool IsContentStoreAddress(const std::string& address, std::string* why);
// A name that stays inside the store once appended: printable ASCII without spaces, backslashes or
// "#", not starting with "/", no scheme, valid %-escapes that decode to no control character, and
// no "." or ".." segment even after decoding (the store decodes %2F into a folder separator). A
// "?query" part is allowed.
bool IsStoreObjectName(std::string_view relative);
