// Parsing and reading JSON (json.h).
#include "json.h"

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

bool JsonWriter::whole(bool negative, std::uint64_t u) {
  char buf[21];
  char* p = buf + sizeof buf;
  do {
    *--p = char('0' + u % 10);
    u /= 10;
  } while (u);
  if (negative) *--p = '-';
  return RawValue(p, std::size_t(buf + sizeof buf - p), rapidjson::kNumberType);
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
  // Inserted in key order, a key met again replacing the value kept for it;
  // by hand, since an object has a few hundred members at most and a
  // library sort costs the wasm some kilobytes.
  for (auto m = object.MemberBegin(); m != object.MemberEnd(); ++m) {
    std::size_t at = out.size();
    while (at > 0 && view(m->name) < view(out[at - 1]->name)) at--;
    if (at > 0 && view(m->name) == view(out[at - 1]->name)) out[at - 1] = &*m;
    else out.insert(out.begin() + std::ptrdiff_t(at), &*m);
  }
  return out;
}

}  // namespace eng
