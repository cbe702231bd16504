#pragma once
// The cats' coats (content/coats.json): each coat is a palette of the one drawn cat.
// The drawn sprites wear the first coat; every other coat is the same SVG text with
// the fur colours swapped, so the faces, poses and outlines stay identical.
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace arttool {

class CoatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Coat {
  std::string name;
  std::vector<std::string> fur;  // hex colours, in the order of CoatBook::fur
};

struct CoatBook {
  std::vector<std::string> fur;      // the drawn fur colours (hex), light to dark
  std::vector<std::string> sprites;  // resource paths under Sprites/, e.g. "Cats/cat_idle"
  std::vector<Coat> coats;           // coat 1 first: the drawn one
};

// Reads the coats and resolves colour names through the palette; throws CoatError.
CoatBook LoadCoats(const std::string& coatsFile, const std::string& paletteFile);

// The SVG text in `coat`: every fur colour of the drawn coat replaced by the coat's own,
// all at once (so one coat's colour may be another's fur colour without a cascade).
std::string Recolour(const std::string& svg, const CoatBook& book, const Coat& coat);

// Where coat `number` (2, 3, ...) of a sprite lives: "Cats/cat_idle" -> "Cats/Coats/cat_idle-2".
std::string CoatSpritePath(const std::string& sprite, int number);

// Writes every coat but the first of every listed sprite from `spritesDir` into `outDir`
// (both the Sprites/ folder of an asset tree); returns the number of files written.
int WriteCoats(const CoatBook& book, const std::filesystem::path& spritesDir, const std::filesystem::path& outDir);

}  // namespace arttool
