#pragma once
// Registers the map screen, the city pager and the city cards by name, for scene files.
void RegisterMapTypes();
