/*
 * Turns a language and a key into finished text. The constructor reads gettext .mo files through
 * ReadMo into catalogs_, keyed by language. Get and Plural both go through Resolve, which finds
 * the entry with Find, picks a form with PluralForm and substitutes arguments with Fill.
 * SetCatalog and SetLanguage raise generation_, so a change of text can be noticed by comparing
 * numbers.
 */
#include "engine/i18n/strings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/res/assets.h"

namespace engine {
namespace i18n {

// Returns an index into an entry's forms, judged on the magnitude of n. For "ru", 1, 21 and 101
// give 0; 2 to 4 and 22 give 1; 0, 5, 11 to 14 and 111 give 2.
int PluralForm(std::string_view language, long long n) {
  // Negating after the cast to unsigned keeps the smallest long long valid; a plain -n would
  // overflow there.
  const unsigned long long a = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  if (language == "ru") {
    const unsigned long long d = a % 10, h = a % 100;
    if (d == 1 && h != 11) return 0;
    if (d >= 2 && d <= 4 && (h < 12 || h > 14)) return 1;
    return 2;
  }
  return a == 1 ? 0 : 1;
}

int PluralFormCount(std::string_view language) { return language == "ru" ? 3 : 2; }

// Groups digits in threes from a minimum length: for "ru" 1234 stays whole and 12345 gets a
// no-break space after 12; elsewhere 1234 becomes "1,234".
std::string FormatNumber(std::string_view language, long long n) {
  const bool negative = n < 0;
  const unsigned long long a = negative ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  const std::string digits = std::to_string(a);
  std::string sep;
  std::size_t minDigits = 0;
  if (language == "ru") {
    sep = "\u00A0";
    minDigits = 5;
  } else {
    sep = ",";
    minDigits = 4;
  }
  std::string out = negative ? "-" : "";
  if (digits.size() < minDigits) return out + digits;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // Counts the digits still to write, this one included: in 12345 the separator falls at i = 2,
    // with three left. The i > 0 test keeps 123456 from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += sep;
    out += digits[i];
  }
  return out;
}

namespace {

// Walks a pattern: calls `literal` for plain text and `hole` for each
// placeholder name; false on an unbalanced brace or an empty name.
template <class Literal, class Hole>
bool Scan(std::string_view p, Literal&& literal, Hole&& hole) {
  std::size_t i = 0;
  while (i < p.size()) {
    const char c = p[i];
    if (c == '{') {
      if (i + 1 < p.size() && p[i + 1] == '{') {
        literal(std::string_view("{"));
        i += 2;
        continue;
      }
      const std::size_t close = p.find('}', i + 1);
      if (close == std::string_view::npos) return false;
      const std::string_view name = p.substr(i + 1, close - i - 1);
      // A second "{" before the close, as in "{a{b}", makes the whole pattern malformed.
      if (name.empty() || name.find('{') != std::string_view::npos) return false;
      hole(name);
      i = close + 1;
    } else if (c == '}') {
      if (i + 1 < p.size() && p[i + 1] == '}') {
        literal(std::string_view("}"));
        i += 2;
        continue;
      }
      return false;
    } else {
      // The current character is not a brace, so the run is at least one character long and the
      // loop moves on.
      const std::size_t next = p.find_first_of("{}", i);
      const std::size_t end = next == std::string_view::npos ? p.size() : next;
      literal(p.substr(i, end - i));
      i = end;
    }
  }
  return true;
}

}  // namespace

// The first argument with a matching name wins. A name without an argument is written back with
// its braces, and a malformed pattern comes back untouched, dropping what was filled so far.
std::string Fill(std::string_view pattern, const TextArgs& args, std::string_view language) {
  std::string out;
  out.reserve(pattern.size() + 8);
  const bool ok = Scan(
      pattern, [&](std::string_view s) { out.append(s); },
      [&](std::string_view name) {
        for (const TextArg& a : args)
          if (a.name == name) {
            out += a.isNumber ? FormatNumber(language, a.number) : a.text;
            return;
          }
        out += '{';
        out.append(name);
        out += '}';
      });
  return ok ? out : std::string(pattern);
}

// Sorted and without repeats, so two patterns can be compared whatever their word order: "{b} {a}
// {b}" gives a, b. A malformed pattern gives nullopt, which differs from an empty list.
std::optional<std::vector<std::string>> Placeholders(std::string_view pattern) {
  std::vector<std::string> names;
  if (!Scan(pattern, [](std::string_view) {}, [&](std::string_view n) { names.emplace_back(n); })) return std::nullopt;
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

std::optional<Catalog> ReadMo(std::string_view bytes, std::string language, std::string* error) {
  auto fail = [&](const char* what) -> std::optional<Catalog> {
    if (error) *error = what;
    return std::nullopt;
  };
  // The fixed header is seven 32-bit words; this check is what lets the reads below use offsets up
  // to 16 unchecked.
  if (bytes.size() < 28) return fail("too short for a catalogue");
  // Copied with memcpy because the view need not be aligned for a 32-bit read.
  auto raw = [&](std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  bool swap = false;
  if (raw(0) == 0x950412deu)
    swap = false;
  else if (raw(0) == 0xde120495u)
    swap = true;
  else
    return fail("not a gettext catalogue (bad magic number)");
  // The magic number reveals the file's byte order; when it differs from this machine's, each word
  // read here is reversed.
  auto word = [&](std::size_t at) {
    std::uint32_t v = raw(at);
    if (swap) v = ((v & 0xFFu) << 24) | ((v & 0xFF00u) << 8) | ((v >> 8) & 0xFF00u) | (v >> 24);
    return v;
  };
  if ((word(4) >> 16) != 0) return fail("an unknown catalogue revision");
  // Held in 64 bits so that count * 8 and the sums in the bounds checks cannot wrap round and
  // pass.
  const std::uint64_t count = word(8), originals = word(12), translations = word(16);
  if (originals + count * 8 > bytes.size() || translations + count * 8 > bytes.size())
    return fail("its string tables lie outside the file");
  // A table row is a length followed by an offset, 8 bytes in total. The range is checked before
  // the view is made.
  auto string = [&](std::uint64_t table, std::uint64_t i, std::string_view& out) {
    const std::uint64_t len = word(static_cast<std::size_t>(table + i * 8));
    const std::uint64_t off = word(static_cast<std::size_t>(table + i * 8 + 4));
    if (off + len > bytes.size()) return false;
    out = bytes.substr(static_cast<std::size_t>(off), static_cast<std::size_t>(len));
    return true;
  };
  Catalog c;
  c.language = std::move(language);
  for (std::uint64_t i = 0; i < count; ++i) {
    std::string_view key, value;
    if (!string(originals, i, key) || !string(translations, i, value)) return fail("a string lies outside the file");
    key = key.substr(0, key.find('\0'));  // a plural entry's key is "key\0key_plural"
    if (key.empty()) continue;             // the header
    std::vector<std::string> forms;
    std::size_t start = 0;
    // Plural forms are separated by NUL bytes. An empty value still yields one empty form, which
    // Find treats as untranslated.
    for (;;) {
      const std::size_t nul = value.find('\0', start);
      forms.emplace_back(value.substr(start, nul == std::string_view::npos ? std::string_view::npos : nul - start));
      if (nul == std::string_view::npos) break;
      start = nul + 1;
    }
    c.entries.emplace(std::string(key), std::move(forms));
  }
  return c;
}

// "en_US.UTF-8" gives "en". "C", "POSIX" and anything with characters other than letters before
// the first separator give an empty string.
std::string LanguageOfLocale(std::string_view locale) {
  const std::size_t end = locale.find_first_of("_.@-");
  std::string lang(locale.substr(0, end));
  for (char& ch : lang) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  if (lang == "c" || lang == "posix") return "";
  for (char ch : lang)
    if (ch < 'a' || ch > 'z') return "";
  return lang;
}

// The first variable that is set and not empty decides, even if it names no language: LC_ALL=C
// gives an empty result whatever LANG says.
std::string LanguageOfEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) return LanguageOfLocale(v);
  }
  return "";
}

}  // namespace i18n

Strings::Strings() : language_(kSourceLanguage) {
  for (const std::string& root : ResourceRoots()) {
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::path(root) / "Strings";
    if (!std::filesystem::is_directory(dir, ec)) continue;
    for (const auto& f : std::filesystem::directory_iterator(dir, ec)) {
      if (f.path().extension() != ".mo") continue;
      const std::string lang = f.path().stem().string();
      // Roots are visited in order, so a language found under an earlier root hides the same one
      // under a later root.
      if (catalogs_.count(lang)) continue;
      std::ifstream in(f.path(), std::ios::binary);
      std::stringstream buf;
      buf << in.rdbuf();
      std::string error;
      // The temporary buffer may go after this call, since ReadMo copies the strings it keeps.
      auto catalog = i18n::ReadMo(buf.str(), lang, &error);
      if (catalog)
        catalogs_.emplace(lang, std::move(*catalog));
      else
        Log::Error("Strings: " + f.path().string() + ": " + error);
    }
  }
  if (!catalogs_.count(std::string(kSourceLanguage)))
    Log::Error("Strings: no table for the source language under Resources/Strings (is the build complete?)");
}

Strings& Strings::Instance() {
  static Strings strings;
  return strings;
}

void Strings::SetCatalog(i18n::Catalog catalog) {
  // Copied out first, because the catalogue, with its language name, is moved on the next line.
  std::string lang = catalog.language;
  catalogs_[lang] = std::move(catalog);
  ++generation_;
}

bool Strings::HasLanguage(std::string_view language) const { return catalogs_.count(std::string(language)) > 0; }

std::vector<std::string> Strings::Languages() const {
  std::vector<std::string> out;
  for (const auto& [lang, c] : catalogs_) out.push_back(lang);
  std::sort(out.begin(), out.end());
  return out;
}

// An unknown language changes nothing and returns false; choosing the current one again succeeds
// without raising generation_.
bool Strings::SetLanguage(std::string_view language) {
  if (!HasLanguage(language)) return false;
  if (language_ != language) {
    language_ = std::string(language);
    ++generation_;
  }
  return true;
}

// An entry whose first form is empty counts as missing, so callers fall back instead of showing
// blank text. The pointer refers into the catalogue and must not be kept across SetCatalog.
const std::vector<std::string>* Strings::Find(std::string_view language, std::string_view key) const {
  auto c = catalogs_.find(std::string(language));
  if (c == catalogs_.end()) return nullptr;
  auto e = c->second.entries.find(std::string(key));
  if (e == c->second.entries.end() || e->second.empty() || e->second[0].empty()) return nullptr;
  return &e->second;
}

bool Strings::HasKey(std::string_view key, std::string_view language) const { return Find(language, key) != nullptr; }

std::string Strings::Get(std::string_view key, const TextArgs& args) const { return Resolve(language_, key, args); }

std::string Strings::Plural(std::string_view key, long long count, const TextArgs& args) const {
  return Resolve(language_, key, args, count);
}

// Tries recordText for the source language, then the catalogue, then recordText for other
// languages, then the source catalogue, and last the key itself. recordText and the key are
// returned as they stand, without filling placeholders.
std::string Strings::Resolve(std::string_view language, std::string_view key, const TextArgs& args,
                             std::optional<long long> count, std::string_view recordText) const {
  if (!recordText.empty() && language == kSourceLanguage) return std::string(recordText);
  std::string_view lang = language;
  const std::vector<std::string>* forms = Find(lang, key);
  if (!forms && !recordText.empty()) return std::string(recordText);
  if (!forms) {
    // lang follows the table actually used, so plural choice and number grouping match the text
    // rather than the requested language.
    lang = kSourceLanguage;
    forms = Find(lang, key);
  }
  if (!forms) return std::string(key);
  std::size_t form = 0;
  TextArgs all = args;
  if (count) {
    form = static_cast<std::size_t>(i18n::PluralForm(lang, *count));
    // Guards against entries with too few forms: "ru" with count 5 asks for form 2, and an entry
    // with two forms gives its form 1.
    if (form >= forms->size()) form = forms->size() - 1;
    // Appended last, so an "n" supplied by the caller takes precedence in Fill.
    all.push_back(TextArg::Number("n", *count));
  }
  return i18n::Fill((*forms)[form], all, lang);
}

// Counts prefix0, prefix1 and so on up to the first gap: with 0, 1 and 3 present the result is 2.
// Asking the source language keeps the count independent of the chosen one.
int Strings::CountSeries(std::string_view prefix) const {
  int n = 0;
  while (HasKey(std::string(prefix) + std::to_string(n), kSourceLanguage)) ++n;
  return n;
}

}  // namespace engine
