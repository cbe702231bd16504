#pragma once
// Bounds on the shape of a JSON text, checked while it is parsed
// (JsonMapper::Read(text, limits)), so that a text is refused before its
// records are built.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ReadLimits {
  std::size_t maxValues = SIZE_MAX;  // JSON values in the whole text: numbers, strings, arrays, objects
  std::size_t maxDepth = 32;         // arrays and objects inside one another
  std::size_t maxMembers = 64;       // members of one object
  std::size_t maxArray = SIZE_MAX;   // elements of an array held under a key not listed below
  // Elements of the array held under that key (as a member of an object), wherever it sits.
  std::vector<std::pair<std::string, std::size_t>> arrays;
};
