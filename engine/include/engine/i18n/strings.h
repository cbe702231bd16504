#pragma once
// The string table: every text a player reads is looked up by a key in the
// table of the current language. Tables are gettext catalogues (.mo files
// compiled at build time from the .po sources in content/strings/, see
// docs/strings.md), one per language, found as Resources/Strings/<lang>.mo.
//
// A text may hold named placeholders, "{level}", filled from arguments; a
// number argument is written the language's way (digit groups). Braces
// themselves are written "{{" and "}}". A plural entry has one form per
// plural category of its language (Russian three, English two), chosen by the
// count, which is also the placeholder "{n}". Arguments are data: a table's
// text is never used as a printf format.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// One named argument of a text: a number (formatted per language) or a string.
struct TextArg {
  std::string name;
  std::string text;
  long long number = 0;
  bool isNumber = false;
  static TextArg Number(std::string name, long long n) { return {std::move(name), {}, n, true}; }
  static TextArg String(std::string name, std::string s) { return {std::move(name), std::move(s), 0, false}; }
  bool operator==(const TextArg&) const = default;
};
using TextArgs = std::vector<TextArg>;

namespace i18n {

// Which plural form of `language` a count takes: Russian 0 (1, 21, 101: "one"),
// 1 (2–4, 22: "few") or 2 (0, 5–20, 11–14, 25: "many"); English 0 for exactly
// one, else 1. Other languages fall back to the English rule.
int PluralForm(std::string_view language, long long n);
int PluralFormCount(std::string_view language);

// An integer the language's way: English groups thousands with commas
// ("1,234"); Russian groups with a no-break space from five digits up
// ("12 345", while "1234" stays whole, as Russian typesetting writes it).
std::string FormatNumber(std::string_view language, long long n);

// Fills the placeholders of `pattern` from `args`. A placeholder with no
// argument stays as written, so a fault shows on screen instead of vanishing.
std::string Fill(std::string_view pattern, const TextArgs& args, std::string_view language);

// The placeholder names of a pattern, sorted, each once; nullopt when a brace
// is unbalanced or a name is empty (what the build check refuses).
std::optional<std::vector<std::string>> Placeholders(std::string_view pattern);

// One language's table: key -> forms (one form, or one per plural category).
struct Catalog {
  std::string language;
  std::unordered_map<std::string, std::vector<std::string>> entries;
};

// Reads a gettext .mo file (either byte order). The header entry is skipped;
// a context ("ctx\x04key") is kept as part of the key. nullopt and `error`
// set when the file is not a catalogue.
std::optional<Catalog> ReadMo(std::string_view bytes, std::string language, std::string* error = nullptr);

// "en_US.UTF-8" -> "en", "ru" -> "ru", "C", "POSIX" and "" -> "".
std::string LanguageOfLocale(std::string_view locale);
// The language the POSIX environment asks for: LC_ALL, then LC_MESSAGES, then
// LANG, the first one set; "" when none names a language.
std::string LanguageOfEnvironment();

}  // namespace i18n

class Strings {
 public:
  // The game's own language: its texts are the source the others translate,
  // and a configuration's texts are written in it.
  static constexpr std::string_view kSourceLanguage = "ru";

  // The process-wide table; on first use it loads every Resources/Strings/*.mo
  // found under the resource roots. The language starts as the source language.
  static Strings& Instance();

  void SetCatalog(i18n::Catalog catalog);
  bool HasLanguage(std::string_view language) const;
  std::vector<std::string> Languages() const;  // sorted

  const std::string& language() const { return language_; }
  // Changes the language texts are looked up in; false (and no change) for a
  // language with no table. Texts already shown are redrawn by SwitchLanguage
  // (engine/i18n/localize.h).
  bool SetLanguage(std::string_view language);
  // Counts every change of language, so a view can tell its texts are stale.
  std::uint64_t generation() const { return generation_; }

  bool HasKey(std::string_view key, std::string_view language) const;
  bool HasKey(std::string_view key) const { return HasKey(key, language_); }

  std::string Get(std::string_view key, const TextArgs& args = {}) const;
  std::string Plural(std::string_view key, long long count, const TextArgs& args = {}) const;

  // The general lookup in a given language. `count` picks a plural form.
  // `recordText`, when not empty, is a configuration's own text for the key
  // (a city's title): shown as is in the source language, and in another
  // language whenever its table has no text for the key. A key with no text
  // at all reads as the key itself (the build refuses such a key).
  std::string Resolve(std::string_view language, std::string_view key, const TextArgs& args,
                      std::optional<long long> count = std::nullopt, std::string_view recordText = {}) const;

  // How many keys "<prefix>0", "<prefix>1", ... the source table holds in a
  // row: the length of a list kept in the table (the cats' names).
  int CountSeries(std::string_view prefix) const;

 private:
  Strings();
  const std::vector<std::string>* Find(std::string_view language, std::string_view key) const;

  std::unordered_map<std::string, i18n::Catalog> catalogs_;
  std::string language_;
  std::uint64_t generation_ = 0;
};

}  // namespace engine
