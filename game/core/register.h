#pragma once
// Registers the round's component types (board, ropes, drag, timer, boosters,
// round controller) by name, for scene files.
void RegisterCoreTypes();
