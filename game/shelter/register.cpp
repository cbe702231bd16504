#include "game/shelter/register.h"

#include "engine/object/type_info.h"

void RegisterShelterTypes() {}
