/*
 * Finds the "Scroll Rect" object by name on each call and sets its position to 0.5, doing nothing
 * if it or its view is absent.
 */
#include "Scripts/TableScript.h"

#include "platform/engine/engine.h"
#include "platform/engine/registry.h"

void TableScript::scrollDown() {
  auto* o = eng::scene().find("Scroll Rect");
  if (auto* view = o ? o->get<eng::ScrollView>() : nullptr) view->setVerticalNormalizedPosition(0.5f);
}

void registerTableScript() {
  eng::TypeBuilder<TableScript>("TableScript").handler<&TableScript::scrollDown>("scrollDown");
}
