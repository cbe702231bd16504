#pragma once
// Registers the result layer and the eight result screens by name, for scene files.
void RegisterResultsTypes();
