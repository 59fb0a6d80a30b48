// Parsing and reading JSON (json.h).
#include "json.h"

#include <rapidjson/error/error.h>

#include <algorithm>

namespace eng {

bool parseJson(JsonDoc& doc, std::string_view text, std::size_t* errorAt) {
  constexpr unsigned kFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag;
  // The parser reads a zero byte as the end of the text; JSON never holds one.
  std::size_t zero = text.find('\0');
  doc.Parse<kFlags>(text.data(), zero == std::string_view::npos ? text.size() : zero);
  if (!doc.HasParseError() && zero == std::string_view::npos) return true;
  if (!doc.HasParseError()) doc.SetNull();
  if (errorAt) *errorAt = doc.HasParseError() ? doc.GetErrorOffset() : zero;
  return false;
}

bool is(const Json& j, std::string_view s) { return j.IsString() && view(j) == s; }

const Json* member(const Json& object, std::string_view key) {
  if (!object.IsObject()) return nullptr;
  for (auto m = object.MemberEnd(); m != object.MemberBegin();) {
    --m;
    if (view(m->name) == key) return &m->value;
  }
  return nullptr;
}

std::vector<const Json::Member*> members(const Json& object) {
  std::vector<const Json::Member*> out;
  if (!object.IsObject()) return out;
  for (auto m = object.MemberBegin(); m != object.MemberEnd(); ++m) out.push_back(&*m);
  // Stable, so that of a key given twice the last stays last; then kept alone.
  std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return view(a->name) < view(b->name); });
  std::vector<const Json::Member*> once;
  for (std::size_t i = 0; i < out.size(); i++)
    if (i + 1 == out.size() || view(out[i]->name) != view(out[i + 1]->name)) once.push_back(out[i]);
  return once;
}

}  // namespace eng
