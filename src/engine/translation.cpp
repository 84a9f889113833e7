#include "engine/translation.h"

#include <libintl.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "engine/log.h"

#if defined(__GLIBC__)
// glibc keeps what it looked up until this counter moves (the documented way to switch at run time).
extern "C" int _nl_msg_cat_cntr;  // NOLINT(bugprone-reserved-identifier)
#endif

namespace Translation {
namespace {

constexpr const char* kDomain = "quimbaro";
// Translated texts kept per language; more than this and the cache starts again.
constexpr size_t kCacheLimit = 4096;
// A %s place may hold a text made by another pattern, so deep.
constexpr int kNestingLimit = 3;

// One piece of a pattern: fixed text, or a place for a whole number or a text.
struct Piece {
  enum Kind { Fixed, Number, Text } kind = Fixed;
  std::string fixed;
};

struct Pattern {
  std::string source;
  std::vector<Piece> pieces;
  size_t fixedLength = 0;
};

// Splits at %d, %s and %% (and the positional %N$d, %N$s of a translation); `order` receives the
// argument each place takes (0-based). False for a directive Phrase does not know.
bool Parse(std::string_view text, std::vector<Piece>* pieces, std::vector<int>* order) {
  int next = 0;
  std::string fixed;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      fixed += text[i];
      continue;
    }
    size_t j = i + 1;
    if (j < text.size() && text[j] == '%') {
      fixed += '%';
      i = j;
      continue;
    }
    int position = -1;
    size_t digits = j;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    if (digits > j && digits < text.size() && text[digits] == '$') {
      position = std::atoi(std::string(text.substr(j, digits - j)).c_str()) - 1;
      j = digits + 1;
    }
    if (j >= text.size() || (text[j] != 'd' && text[j] != 's') || position < -1) return false;
    if (!fixed.empty()) pieces->push_back({Piece::Fixed, std::move(fixed)});
    fixed.clear();
    pieces->push_back({text[j] == 'd' ? Piece::Number : Piece::Text, {}});
    if (order) order->push_back(position >= 0 ? position : next++);
    i = j;
  }
  if (!fixed.empty()) pieces->push_back({Piece::Fixed, std::move(fixed)});
  return true;
}

// Whether `text` from `at` on is what `pieces` from `piece` on make; the places' values go to `args`.
bool Match(const std::vector<Piece>& pieces, size_t piece, std::string_view text, size_t at,
           std::vector<std::string>& args) {
  if (piece == pieces.size()) return at == text.size();
  const Piece& p = pieces[piece];
  if (p.kind == Piece::Fixed) {
    if (text.compare(at, p.fixed.size(), p.fixed) != 0) return false;
    return Match(pieces, piece + 1, text, at + p.fixed.size(), args);
  }
  size_t end = at;
  if (p.kind == Piece::Number) {
    if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
    size_t first = end;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    if (end == first) return false;
    // Longest first: "%d%%" against "40%".
    for (size_t e = end; e > first; --e) {
      args.emplace_back(text.substr(at, e - at));
      if (Match(pieces, piece + 1, text, e, args)) return true;
      args.pop_back();
    }
    return false;
  }
  // A text place holds at least one character; shortest first, so a fixed piece after it anchors.
  for (size_t e = at + 1; e <= text.size(); ++e) {
    args.emplace_back(text.substr(at, e - at));
    if (Match(pieces, piece + 1, text, e, args)) return true;
    args.pop_back();
  }
  return false;
}

struct Cached {
  std::string shown;
  bool known = false;
};

class State {
 public:
  bool Open(const std::filesystem::path& folder) {
    std::lock_guard lock(mutex_);
    std::error_code ec;
    bool any = false;
    for (std::string_view code : kLanguages)
      any = any || std::filesystem::is_regular_file(folder / code / "LC_MESSAGES" / "quimbaro.mo", ec);
    if (!any) {
      Log::Warning("Translations: no catalogues in " + folder.string() + "; texts show as they are");
      return false;
    }
    bindtextdomain(kDomain, folder.c_str());
    bind_textdomain_codeset(kDomain, "UTF-8");
    opened_ = true;
    SwitchTo("es");
    return true;
  }

  void Use(std::string_view language) {
    std::lock_guard lock(mutex_);
    std::string code = "es";
    for (std::string_view known : kLanguages)
      if (language == known) code = known;
    if (code == language_) return;
    SwitchTo(code);
  }

  std::string Language() {
    std::lock_guard lock(mutex_);
    return language_;
  }

  uint64_t Generation() {
    std::lock_guard lock(mutex_);
    return generation_;
  }

  std::string Translate(std::string_view text, bool* known) {
    std::lock_guard lock(mutex_);
    Cached c = Shown(text, 0);
    if (known) *known = c.known;
    return c.shown;
  }

  void Remember(std::string_view pattern) {
    std::lock_guard lock(mutex_);
    if (std::any_of(patterns_.begin(), patterns_.end(), [&](const Pattern& p) { return p.source == pattern; })) return;
    Pattern p{std::string(pattern), {}, 0};
    if (!Parse(pattern, &p.pieces, nullptr)) return;
    for (const Piece& piece : p.pieces) p.fixedLength += piece.fixed.size();
    // The most specific first: the one with the most fixed text.
    auto at = std::find_if(patterns_.begin(), patterns_.end(), [&](const Pattern& q) {
      return q.fixedLength < p.fixedLength || (q.fixedLength == p.fixedLength && q.source > p.source);
    });
    patterns_.insert(at, std::move(p));
    cache_.clear();  // a text shown as it was may now be one this pattern made
  }

 private:
  void SwitchTo(const std::string& code) {
    language_ = code;
    ++generation_;
    cache_.clear();
    if (!opened_) return;
#if defined(__GLIBC__)
    // glibc reads the language from LANGUAGE, which it honours under any messages locale but "C";
    // the locale is used only around our own lookups, so other libraries' messages stay as they were.
    if (!messages_) messages_ = newlocale(LC_MESSAGES_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    setenv("LANGUAGE", code.c_str(), 1);
    ++_nl_msg_cat_cntr;
#else
    // musl takes the catalogue's folder from the messages locale's name, whatever the name.
    auto& locale = locales_[code];
    if (!locale) locale = newlocale(LC_MESSAGES_MASK, code.c_str(), static_cast<locale_t>(nullptr));
    messages_ = locale;
#endif
    if (!messages_) Log::Warning("Translations: the C library has no messages locale; texts show as they are");
    decimalMark_ = LookupIn("decimal separator", ",");
  }

  // The catalogue's text for `id`, or `id` itself when it has none.
  std::string Lookup(const std::string& id) {
    if (!opened_ || !messages_ || id.empty()) return id;
    locale_t before = uselocale(messages_);
    const char* found = dgettext(kDomain, id.c_str());
    std::string result = found;
    uselocale(before);
    return result;
  }

  // The catalogue's text for `id` under `context`, or `id` when it has none.
  std::string LookupIn(const char* context, const char* id) {
    std::string key = std::string(context) + '\x04' + id;
    std::string found = Lookup(key);
    return found == key ? id : found;
  }

  bool Has(const std::string& id, std::string* text) {
    if (!opened_ || !messages_ || id.empty()) return false;
    locale_t before = uselocale(messages_);
    const char* found = dgettext(kDomain, id.c_str());
    bool has = found != id.c_str();
    if (has) *text = found;
    uselocale(before);
    return has;
  }

  Cached Shown(std::string_view text, int depth) {
    std::string key(text);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    Cached c = Compute(key, depth);
    if (cache_.size() >= kCacheLimit) cache_.clear();
    cache_.emplace(std::move(key), c);
    return c;
  }

  Cached Compute(const std::string& text, int depth) {
    Cached c{text, false};
    if (text.empty()) return c;
    if (Has(text, &c.shown)) {
      c.known = true;
      return c;
    }
    if (depth >= kNestingLimit) return c;
    for (const Pattern& p : patterns_) {
      std::vector<std::string> args;
      if (!Match(p.pieces, 0, text, 0, args)) continue;
      std::string translated;
      if (!Has(p.source, &translated)) continue;
      std::vector<Piece> pieces;
      std::vector<int> order;
      // A translation whose places do not parse shows the Spanish (msgfmt --check keeps them apart).
      if (!Parse(translated, &pieces, &order)) continue;
      std::string out;
      size_t place = 0;
      for (const Piece& piece : pieces) {
        if (piece.kind == Piece::Fixed) {
          out += piece.fixed;
          continue;
        }
        int index = order[place++];
        if (index < 0 || index >= static_cast<int>(args.size())) continue;
        const std::string& value = args[index];
        out += piece.kind == Piece::Number ? value : Argument(value, depth);
      }
      return {out, true};
    }
    return c;
  }

  // A text put into a place: itself translated when the catalogue has it, a decimal number with the
  // language's decimal mark, else as it is (a name).
  std::string Argument(const std::string& value, int depth) {
    auto comma = value.find(',');
    bool decimal = comma != std::string::npos && comma > 0 && comma + 1 < value.size() &&
                   std::all_of(value.begin(), value.end(),
                               [](char ch) { return ch == ',' || std::isdigit(static_cast<unsigned char>(ch)); }) &&
                   value.find(',', comma + 1) == std::string::npos;
    if (decimal) return value.substr(0, comma) + decimalMark_ + value.substr(comma + 1);
    return Shown(value, depth + 1).shown;
  }

  std::mutex mutex_;
  bool opened_ = false;
  std::string language_ = "es";
  uint64_t generation_ = 0;
  locale_t messages_ = static_cast<locale_t>(nullptr);
#if !defined(__GLIBC__)
  std::map<std::string, locale_t> locales_;
#endif
  std::string decimalMark_ = ",";
  std::vector<Pattern> patterns_;
  std::unordered_map<std::string, Cached> cache_;
};

State& Get() {
  static State state;
  return state;
}

}  // namespace

bool Open(const std::filesystem::path& folder) { return Get().Open(folder); }
void Use(std::string_view language) { Get().Use(language); }
std::string Language() { return Get().Language(); }
uint64_t Generation() { return Get().Generation(); }
std::string Translate(std::string_view text, bool* known) { return Get().Translate(text, known); }

}  // namespace Translation

std::string Phrase(std::string_view pattern, std::initializer_list<PhraseArg> args) {
  Translation::Get().Remember(pattern);
  std::string out;
  auto arg = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%' || i + 1 >= pattern.size()) {
      out += pattern[i];
      continue;
    }
    char kind = pattern[++i];
    if (kind == '%') {
      out += '%';
    } else if (arg != args.end()) {
      out += (arg++)->text();
    }
  }
  return out;
}

#if defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// Emscripten builds musl's dcngettext but leaves out musl's file mapping for a stub that fails with
// -1, which dcngettext takes for a mapped catalogue and reads: musl's own mapping, so catalogues load.
extern "C" const unsigned char* __map_file(const char* path, size_t* size) {  // NOLINT(bugprone-reserved-identifier)
  struct stat st {};
  void* map = MAP_FAILED;
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  if (fstat(fd, &st) == 0) {
    map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    *size = static_cast<size_t>(st.st_size);
  }
  close(fd);
  return map == MAP_FAILED ? nullptr : static_cast<const unsigned char*>(map);
}
#endif
