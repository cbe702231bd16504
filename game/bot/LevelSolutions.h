#pragma once
// The levels' known solutions, shipped beside the default configuration
// (DataDefaults/level_solutions, written by the level tool): for each level,
// the cats' solved positions in level coordinates (design units, y down from
// the top), in the order of the level's cats.
#include <map>
#include <vector>

#include "engine/core/math.h"

std::map<int, std::vector<engine::Vec2>> LoadLevelSolutions();
