#include "game/map/register.h"

#include "engine/object/type_info.h"

void RegisterMapTypes() {}
