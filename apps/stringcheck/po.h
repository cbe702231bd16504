#pragma once
// Reading gettext .po files and checking a set of them against one another:
// the build runs the check over content/strings/ and refuses the table when
// a key lacks a text in some language, when a language's plural forms are
// not its own count, or when a text's placeholders differ between languages.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace po {

struct Entry {
  std::string key;                 // the msgid
  bool plural = false;             // has msgid_plural
  std::vector<std::string> forms;  // msgstr, or msgstr[0..]
  bool fuzzy = false;
  int line = 0;
};

struct File {
  std::string path;
  std::string language;  // the header's Language
  int headerPlurals = 0; // the header's nplurals, 0 when absent
  std::vector<Entry> entries;
};

// Parses the text of a .po file; nullopt with `error` ("path:line: what") on a syntax fault.
std::optional<File> Parse(std::string_view text, const std::string& path, std::string* error);

// Every fault of the set, each "path:line: what"; the first file is the source language.
std::vector<std::string> Check(const std::vector<File>& files);

}  // namespace po
