#include "Scripts/register.h"

#include "platform/engine/registry_json.h"
#include "platform/engine/widgets.h"

void registerGameTypes() { eng::registerEngineTypes(); }
