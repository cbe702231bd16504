/*
 * Builds recoloured copies of drawn SVG sprites from a JSON table of coats and a JSON palette.
 * LoadCoats turns colour names into uppercase hex strings and checks the table, which lets
 * Recolour match colours by plain string comparison and index two fur lists in parallel.
 * WriteCoats reads the listed sprites, recolours them in memory for the coats after the first,
 * then writes the results under the names that CoatSpritePath gives.
 */
#include "coats.h"

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace arttool {

namespace {

using nlohmann::json;

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw CoatError(file.string() + ": cannot open");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Parse errors are rethrown as CoatError with the file name in front, since the JSON library's own
// message does not name the file.
json ReadJson(const std::string& file) {
  try {
    return json::parse(ReadText(file));
  } catch (const json::exception& e) {
    throw CoatError(file + ": " + e.what());
  }
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Writes to a ".tmp" neighbour and renames it over the target, so a reader never meets a
// half-written sprite. The inner block closes the stream before the rename.
void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw CoatError("cannot write " + tmp.string());
  }
  std::filesystem::rename(tmp, file);
}

}  // namespace

CoatBook LoadCoats(const std::string& coatsFile, const std::string& paletteFile) {
  const json palette = ReadJson(paletteFile).at("colors");
  const json doc = ReadJson(coatsFile);
  // Uppercase here matches the uppercasing in Recolour; a palette entry "#f59a3e" is kept as
  // "#F59A3E".
  auto colour = [&](const json& name, const std::string& where) {
    if (!name.is_string() || !palette.contains(name.get<std::string>()))
      throw CoatError(coatsFile + ": " + where + ": " + name.dump() + " is not a palette colour");
    return Upper(palette[name.get<std::string>()].get<std::string>());
  };
  for (const auto& item : doc.items())
    if (item.key() != "about" && item.key() != "fur" && item.key() != "sprites" && item.key() != "coats")
      throw CoatError(coatsFile + ": unknown key \"" + item.key() + "\"");

  CoatBook book;
  for (const json& c : doc.at("fur")) book.fur.push_back(colour(c, "fur"));
  // A repeated fur colour would leave its second replacement unreachable, because Recolour stops
  // at the first match.
  if (book.fur.empty() || std::set<std::string>(book.fur.begin(), book.fur.end()).size() != book.fur.size())
    throw CoatError(coatsFile + ": \"fur\" must list distinct colours");
  for (const json& s : doc.at("sprites")) book.sprites.push_back(s.get<std::string>());
  for (const json& c : doc.at("coats")) {
    Coat coat;
    coat.name = c.at("name").get<std::string>();
    for (const json& f : c.at("fur")) coat.fur.push_back(colour(f, "coat " + coat.name));
    if (coat.fur.size() != book.fur.size())
      throw CoatError(coatsFile + ": coat " + coat.name + " needs " + std::to_string(book.fur.size()) + " fur colours");
    book.coats.push_back(std::move(coat));
  }
  if (book.coats.empty() || book.coats.front().fur != book.fur)
    throw CoatError(coatsFile + ": the first coat is the drawn one and must wear the drawn fur");
  return book;
}

std::string Recolour(const std::string& svg, const CoatBook& book, const Coat& coat) {
  std::string out;
  out.reserve(svg.size());
  for (std::size_t i = 0; i < svg.size();) {
    // At "#f59a3e" the seven characters are compared as "#F59A3E"; on a match the replacement is
    // appended and `i` moves past them, so output is not examined again. A "#D8742" cut short by
    // the end of the text is copied as it stands.
    if (svg[i] == '#' && i + 7 <= svg.size()) {
      const std::string hex = Upper(svg.substr(i, 7));
      std::size_t k = 0;
      while (k < book.fur.size() && book.fur[k] != hex) ++k;
      if (k < book.fur.size()) {
        out += coat.fur[k];
        i += 7;
        continue;
      }
    }
    out += svg[i++];
  }
  return out;
}

std::string CoatSpritePath(const std::string& sprite, int number) {
  const auto slash = sprite.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : sprite.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? sprite : sprite.substr(slash + 1);
  return folder + "Coats/" + name + "-" + std::to_string(number);
}

int WriteCoats(const CoatBook& book, const std::filesystem::path& spritesDir, const std::filesystem::path& outDir) {
  // Everything is read before anything is written: a missing sprite leaves the old set whole.
  std::vector<std::pair<std::filesystem::path, std::string>> files;
  for (const std::string& sprite : book.sprites) {
    const std::string svg = ReadText(spritesDir / (sprite + ".svg"));
    // Index 0 is the drawn coat and is skipped; index 1 becomes number 2 in the file name.
    for (std::size_t c = 1; c < book.coats.size(); ++c)
      files.emplace_back(outDir / (CoatSpritePath(sprite, static_cast<int>(c + 1)) + ".svg"),
                         Recolour(svg, book, book.coats[c]));
  }
  for (const auto& [file, text] : files) WriteFile(file, text);
  return static_cast<int>(files.size());
}

}  // namespace arttool
