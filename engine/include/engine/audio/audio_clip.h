#pragma once
#include "engine/res/resources.h"
