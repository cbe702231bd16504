#pragma once
// Registers the cat shelter's component types by name, for scene files.
void RegisterShelterTypes();
