// The JSON text of the render diff's ops: numbers, strings, colours and a
// label's spans. Only the renderer includes this.
#pragma once

#include <string>
#include <string_view>

#include "math.h"

namespace eng {
class Text;
}

namespace eng::json_text {

// A number to two decimals, as short as it goes ("12", "0.5", "-3.25").
std::string num(float v);
void jsonString(std::string& out, std::string_view s);
// One property of a set op: ,"key":value
void addNum(std::string& props, const char* key, float v);
void addStr(std::string& props, const char* key, std::string_view v);
void addFlag(std::string& props, const char* key, bool v);
std::string spansJson(const Text& t);  // [[text, size], ...]
// The CSS of a colour, built again only when the colour changed since `of`.
const std::string& css(const Color& c, Color& of, std::string& text, bool& valid);

}  // namespace eng::json_text
