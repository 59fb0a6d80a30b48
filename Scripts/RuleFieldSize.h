// The own-rule field grows with its text, line by line up to a cap, and a
// counter of characters shows once the text nears the field's limit.
#pragma once

#include <string>

#include "platform/engine/scene.h"

namespace eng {
class Text;
class InputField;
}  // namespace eng

class ruleFieldSize : public eng::Component {
 public:
  eng::Ref<eng::InputField> field;
  eng::Ref<eng::Text> counter;
  float lineHeight = 24;  // canvas units added per line of text
  int maxLines = 3;
  int charsPerLine = 44;  // a cautious guess for the field's width at its font size
  void start() override;
  void update() override;

 private:
  float baseHeight_ = 0;
  int shownLines_ = 0;
  int shownCount_ = -1;
};

// Characters (code points) of a UTF-8 text.
int characterCount(const std::string& s);

void registerRuleFieldSize();
