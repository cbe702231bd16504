/*
 * Puts a number into the first placeholder found in an event name; a name without one comes back
 * unchanged.
 */
#include "game/common/Events.h"

std::string Events::Fill(std::string_view pattern, int value) {
  std::string out(pattern);
  const std::string number = std::to_string(value);
  if (auto at = out.find("{VALUE}"); at != std::string::npos) return out.replace(at, 7, number);
  // Replaces just the X, at + 1, keeping both underscores.
  if (auto at = out.find("_X_"); at != std::string::npos) return out.replace(at + 1, 1, number);
  if (out.size() >= 2 && out.compare(out.size() - 2, 2, "_X") == 0) return out.replace(out.size() - 1, 1, number);
  return out;
}
