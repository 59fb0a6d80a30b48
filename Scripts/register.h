// Registers every game component type with the engine's registry, so that
// the scene file can name them.
#pragma once

void registerGameTypes();
