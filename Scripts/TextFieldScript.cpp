#include "Scripts/TextFieldScript.h"

#include "Scripts/CellScript.h"
#include "Scripts/ReturnJSON.h"
#include "platform/engine/engine.h"
#include "platform/engine/registry.h"

void TextFieldScript::start() {
  std::string label = ReturnJSON::getTranslationForKey("home-player");
  if (auto* t = gameObject().getInChildren<eng::Text>()) t->text = label;
}

void TextFieldScript::onPress() {
  // The field is its row, or lies in it; the row's parent holds the roster.
  for (eng::GameObject* row = &gameObject(); row && row->parent(); row = row->parent())
    if (auto* roster = row->parent()->get<CellScript>()) {
      roster->editRow(row->ref());
      return;
    }
}

void registerTextFieldScript() {
  eng::TypeBuilder<TextFieldScript>("TextFieldScript")
      .inherit<eng::InputField>()
      .field<&TextFieldScript::myField>("myField");
}
