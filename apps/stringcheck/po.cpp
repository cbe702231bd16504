/*
 * Reads PO text into entries and compares the parsed files with one another. Parse goes line by
 * line and builds one entry at a time, which is stored when the next msgid or the end of the text
 * arrives; the entry with the empty key is the header and supplies the language and plural count
 * instead. Parse gives up at the first fault, while Check collects them all. Check first looks at
 * each file alone and indexes it by key, then uses those indexes to compare the files in pairs.
 */
#include "po.h"

#include <map>
#include <set>

#include "engine/i18n/strings.h"

namespace po {
namespace {

// The contents of a quoted string starting at s[0] == '"'; nullopt on a fault.
std::optional<std::string> Quoted(std::string_view s) {
  if (s.empty() || s.front() != '"') return std::nullopt;
  std::string out;
  std::size_t i = 1;
  for (; i < s.size() && s[i] != '"'; ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    // A backslash as the last character has nothing to escape.
    if (++i >= s.size()) return std::nullopt;
    switch (s[i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      default: return std::nullopt;
    }
  }
  // Running off the end means the closing quote never came. After it only blanks may follow, so a
  // second string on the same line is a fault.
  if (i >= s.size()) return std::nullopt;
  for (std::size_t k = i + 1; k < s.size(); ++k)
    if (s[k] != ' ' && s[k] != '\t' && s[k] != '\r') return std::nullopt;
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Returns the trimmed value of the first header line that starts with the name and a colon, or an
// empty string. The colon keeps "Language" from matching a "Language-Team" line.
std::string HeaderField(const std::string& header, const std::string& name) {
  const std::string tag = name + ":";
  std::size_t at = 0;
  while (at < header.size()) {
    const std::size_t end = header.find('\n', at);
    const std::string line = header.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.rfind(tag, 0) == 0) return std::string(Trim(std::string_view(line).substr(tag.size())));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return "";
}

}  // namespace

std::optional<File> Parse(std::string_view text, const std::string& path, std::string* error) {
  File file;
  file.path = path;
  Entry cur;
  bool haveEntry = false, pendingFuzzy = false;
  std::string* target = nullptr;  // where continuation lines go
  std::string msgidPlural;
  auto fail = [&](int line, const std::string& what) -> std::optional<File> {
    if (error) *error = path + ":" + std::to_string(line) + ": " + what;
    return std::nullopt;
  };
  // Closes the entry being built; does nothing before the first msgid.
  auto finish = [&] {
    if (!haveEntry) return;
    if (cur.key.empty()) {
      const std::string header = cur.forms.empty() ? "" : cur.forms[0];
      file.language = HeaderField(header, "Language");
      const std::string pf = HeaderField(header, "Plural-Forms");
      // The 9 skips "nplurals=" itself, and atoi stops at the first character that is no digit, so
      // "nplurals=2; plural=..." gives 2.
      if (auto n = pf.find("nplurals="); n != std::string::npos) file.headerPlurals = std::atoi(pf.c_str() + n + 9);
    } else {
      file.entries.push_back(cur);
    }
    cur = Entry{};
    haveEntry = false;
    // The pointer led into the entry just cleared, so a stray string after this must not find it.
    target = nullptr;
  };
  int lineNo = 0;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string_view line = Trim(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    ++lineNo;
    // One past the size ends the loop, so a last line without a newline is still read.
    at = end == std::string_view::npos ? text.size() + 1 : end + 1;
    if (line.empty()) continue;
    if (line[0] == '#') {
      // The flag stands above the msgid it belongs to, so it is kept until that msgid arrives.
      if (line.rfind("#,", 0) == 0 && line.find("fuzzy") != std::string_view::npos) pendingFuzzy = true;
      continue;
    }
    if (line[0] == '"') {
      if (!target) return fail(lineNo, "a string continues nothing");
      auto q = Quoted(line);
      if (!q) return fail(lineNo, "a badly quoted string");
      *target += *q;
      continue;
    }
    const std::size_t space = line.find_first_of(" \t");
    if (space == std::string_view::npos) return fail(lineNo, "a keyword without a string");
    const std::string_view word = line.substr(0, space);
    auto q = Quoted(Trim(line.substr(space)));
    if (!q) return fail(lineNo, "a badly quoted string");
    if (word == "msgctxt") {
      return fail(lineNo, "a context: the keys are the msgids themselves");
    } else if (word == "msgid") {
      // The previous entry must be stored before cur is filled again.
      finish();
      haveEntry = true;
      cur.line = lineNo;
      cur.fuzzy = pendingFuzzy;
      pendingFuzzy = false;
      cur.key = *q;
      // A long key often starts as msgid "" with its text on the lines below, so whether the key
      // is empty, and the entry the header, can be told only in finish.
      target = &cur.key;
    } else if (word == "msgid_plural") {
      if (!haveEntry) return fail(lineNo, "msgid_plural before msgid");
      cur.plural = true;
      // The entry keeps just the plural flag; this string gives continuation lines a place to go.
      msgidPlural = *q;
      target = &msgidPlural;
    } else if (word == "msgstr") {
      if (!haveEntry || cur.plural || !cur.forms.empty()) return fail(lineNo, "a misplaced msgstr");
      cur.forms.push_back(*q);
      // Taken anew after each push_back, as growth of the vector may move the strings.
      target = &cur.forms.back();
    } else if (word.rfind("msgstr[", 0) == 0) {
      if (!haveEntry || !cur.plural) return fail(lineNo, "msgstr[n] without msgid_plural");
      // For "msgstr[1]" the rest is "1]", which atoi reads as 1. The number must equal the count
      // of forms so far, so a form's index is its place in the vector.
      const int n = std::atoi(std::string(word.substr(7)).c_str());
      if (n != static_cast<int>(cur.forms.size())) return fail(lineNo, "plural forms out of order");
      cur.forms.push_back(*q);
      target = &cur.forms.back();
    } else {
      return fail(lineNo, "an unknown keyword \"" + std::string(word) + "\"");
    }
  }
  // No msgid follows the last entry, so it is stored here.
  finish();
  return file;
}

std::vector<std::string> Check(const std::vector<File>& files) {
  std::vector<std::string> faults;
  auto at = [](const File& f, int line) { return f.path + ":" + std::to_string(line) + ": "; };
  // The maps point into the entries of files, which must stay unchanged while they are in use.
  std::vector<std::map<std::string, const Entry*>> byKey(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const File& f = files[i];
    if (f.language.empty()) faults.push_back(at(f, 1) + "the header names no Language");
    const int own = engine::i18n::PluralFormCount(f.language);
    if (f.headerPlurals != own)
      faults.push_back(at(f, 1) + "Plural-Forms gives nplurals=" + std::to_string(f.headerPlurals) + ", the game counts " +
                       std::to_string(own) + " forms for \"" + f.language + "\"");
    for (const Entry& e : f.entries) {
      // emplace keeps the first entry of a repeated key, so the comparisons below use that one.
      if (!byKey[i].emplace(e.key, &e).second) faults.push_back(at(f, e.line) + "key \"" + e.key + "\" is given twice");
      // A fuzzy entry counts as untranslated even when it has text, and one empty plural form is
      // enough to fault the whole entry.
      bool empty = e.forms.empty() || e.fuzzy;
      for (const std::string& form : e.forms) empty = empty || form.empty();
      if (empty) faults.push_back(at(f, e.line) + "key \"" + e.key + "\" has no text in " + f.language);
      if (e.plural && static_cast<int>(e.forms.size()) != own)
        faults.push_back(at(f, e.line) + "key \"" + e.key + "\" has " + std::to_string(e.forms.size()) +
                         " plural forms, " + f.language + " has " + std::to_string(own));
      for (const std::string& form : e.forms)
        if (!engine::i18n::Placeholders(form))
          faults.push_back(at(f, e.line) + "key \"" + e.key + "\": an unbalanced brace in \"" + form + "\"");
    }
  }
  // Collects the names over all forms of an entry, so a singular form may leave out {n} if another
  // form has it. Forms with unbalanced braces add nothing here; they were reported above.
  auto holes = [](const Entry& e) {
    std::set<std::string> names;
    for (const std::string& form : e.forms)
      if (auto p = engine::i18n::Placeholders(form)) names.insert(p->begin(), p->end());
    return names;
  };
  auto list = [](const std::set<std::string>& s) {
    std::string out;
    for (const std::string& n : s) out += (out.empty() ? "{" : ", {") + n + "}";
    return out.empty() ? std::string("none") : out;
  };
  // Both orders of each pair are visited, because a key may be missing on either side.
  for (std::size_t i = 0; i < files.size(); ++i)
    for (std::size_t j = 0; j < files.size(); ++j) {
      if (i == j) continue;
      for (const auto& [key, e] : byKey[i]) {
        auto other = byKey[j].find(key);
        if (other == byKey[j].end()) {
          faults.push_back(at(files[i], e->line) + "key \"" + key + "\" has no text in " + files[j].language + " (" +
                           files[j].path + ")");
          continue;
        }
        // The checks below are symmetric, so they run only for i < j and report at the later file.
        if (i > j) continue;  // each pair once from here on
        const Entry& o = *other->second;
        if (e->plural != o.plural)
          faults.push_back(at(files[j], o.line) + "key \"" + key + "\" is " + (o.plural ? "" : "not ") +
                           "a plural entry here but " + (e->plural ? "" : "not ") + "in " + files[i].path);
        if (holes(*e) != holes(o))
          faults.push_back(at(files[j], o.line) + "key \"" + key + "\": placeholders " + list(holes(o)) + " differ from " +
                           list(holes(*e)) + " in " + files[i].path);
      }
    }
  return faults;
}

}  // namespace po
