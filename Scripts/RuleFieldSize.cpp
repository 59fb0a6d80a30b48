/*
 * Fits the field's height to its text and writes the counter. start records the height of one line
 * before update changes it, and update then sets the height only when the line count changes.
 */
#include "Scripts/RuleFieldSize.h"

#include <algorithm>

#include "platform/engine/json.h"
#include "platform/engine/registry.h"
#include "platform/engine/widgets.h"

// Skips UTF-8 continuation bytes (10xxxxxx), so "é", two bytes long, counts as one.
int characterCount(const std::string& s) {
  int n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) n++;
  return n;
}

void ruleFieldSize::start() {
  if (auto* f = field.get()) baseHeight_ = f->gameObject().rect().size.y;
}

void ruleFieldSize::update() {
  auto* f = field.get();
  if (!f) return;
  int n = characterCount(f->text);
  // With 44 characters per line and a cap of 3, 43 characters give 1 line, 44 give 2, and 88 or
  // more give 3. A setting below 1 counts as 1.
  int lines = std::clamp(1 + n / std::max(charsPerLine, 1), 1, std::max(maxLines, 1));
  if (lines != shownLines_) {
    shownLines_ = lines;
    f->gameObject().rect().size.y = baseHeight_ + lineHeight * float(lines - 1);
  }
  // Shown from three quarters of the limit on, so that nobody is surprised
  // by a text that stops growing.
  int shown = f->maxLength > 0 && n * 4 >= f->maxLength * 3 ? n : -1;
  if (shown == shownCount_) return;
  shownCount_ = shown;
  if (auto* c = counter.get()) c->text = shown < 0 ? "" : eng::decimal(n) + " / " + eng::decimal(f->maxLength);
}

void registerRuleFieldSize() {
  eng::TypeBuilder<ruleFieldSize>("ruleFieldSize")
      .field<&ruleFieldSize::field>("field")
      .field<&ruleFieldSize::counter>("counter")
      .field<&ruleFieldSize::lineHeight>("lineHeight")
      .field<&ruleFieldSize::maxLines>("maxLines")
      .field<&ruleFieldSize::charsPerLine>("charsPerLine");
}
