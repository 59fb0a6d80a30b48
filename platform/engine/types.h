// Registers the engine's own component types (the widgets, the layouts and
// Rigidbody2D) under the names scene files use. Every engine registers them;
// registering again changes nothing.
#pragma once

namespace eng {

void registerEngineTypes();

}  // namespace eng
