#pragma once
// Registers every component type of the game by name, for scene files.
// Idempotent; call once before loading a scene.
void RegisterGameTypes();
