#include "Scripts/register.h"

#include "Scripts/GameScript.h"
#include "platform/engine/widgets.h"

void registerGameTypes() {
  eng::registerEngineTypes();
  static bool done = false;
  if (done) return;
  done = true;
  registerGameScript();
}
