// Parsing and reading JSON (json.h).
#include "json.h"

#include <rapidjson/memorystream.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace eng {

namespace {

// RapidJSON writes an escaped lone low surrogate (\uDC00 to \uDFFF) as three
// bytes that are not UTF-8. The text is checked as UTF-8, so these bytes can
// only come from such an escape: the text is refused like any other bad
// encoding, and no string the engine holds is ever not UTF-8.
bool utf8(const char* s, rapidjson::SizeType n) {
  for (rapidjson::SizeType i = 0; i + 1 < n; i++)
    if (static_cast<unsigned char>(s[i]) == 0xED && static_cast<unsigned char>(s[i + 1]) >= 0xA0) return false;
  return true;
}

// Writes the decimal digits of `u` so that they end at `end`; returns where
// they start.
char* digits(char* end, std::uint64_t u) {
  do {
    *--end = char('0' + u % 10);
    u /= 10;
  } while (u);
  return end;
}

// The document's own handler, with strings and keys checked.
struct Checked {
  JsonDoc& doc;
  bool Null() { return doc.Null(); }
  bool Bool(bool b) { return doc.Bool(b); }
  bool Int(int i) { return doc.Int(i); }
  bool Uint(unsigned u) { return doc.Uint(u); }
  bool Int64(std::int64_t i) { return doc.Int64(i); }
  bool Uint64(std::uint64_t u) { return doc.Uint64(u); }
  bool Double(double d) { return doc.Double(d); }
  bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return doc.RawNumber(s, n, copy); }
  bool String(const char* s, rapidjson::SizeType n, bool copy) { return utf8(s, n) && doc.String(s, n, copy); }
  bool Key(const char* s, rapidjson::SizeType n, bool copy) { return utf8(s, n) && doc.Key(s, n, copy); }
  bool StartObject() { return doc.StartObject(); }
  bool EndObject(rapidjson::SizeType n) { return doc.EndObject(n); }
  bool StartArray() { return doc.StartArray(); }
  bool EndArray(rapidjson::SizeType n) { return doc.EndArray(n); }
};

}  // namespace

void* JsonStack::Malloc(std::size_t size) { return size ? std::malloc(size) : nullptr; }

// As realloc: null for a new size of 0 (the block freed), or when there is
// no memory (the block kept).
void* JsonStack::Realloc(void* old, std::size_t oldSize, std::size_t newSize) {
  if (newSize == 0) {
    std::free(old);
    return nullptr;
  }
  void* p = std::malloc(newSize);
  if (p && old) {
    std::memcpy(p, old, oldSize < newSize ? oldSize : newSize);
    std::free(old);
  }
  return p;
}

void JsonStack::Free(void* p) { std::free(p); }

bool parseJson(JsonDoc& doc, std::string_view text, std::size_t* errorAt) {
  constexpr unsigned kFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag;
  // The parser reads a zero byte as the end of the text; JSON never holds one.
  std::size_t zero = text.find('\0');
  rapidjson::ParseResult result;
  auto parse = [&](JsonDoc& d) {
    rapidjson::MemoryStream bytes(text.data(), zero == std::string_view::npos ? text.size() : zero);
    // A byte order mark is allowed, whole; RapidJSON's own skip would take
    // any of its three bytes alone, which are not UTF-8.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
      for (int i = 0; i < 3; i++) bytes.Take();
    Checked handler{d};
    result = rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, JsonStack>().Parse<kFlags>(bytes, handler);
    return !result.IsError();
  };
  doc.SetNull();
  doc.Populate(parse);
  if (!result.IsError() && zero == std::string_view::npos) return true;
  doc.SetNull();
  if (errorAt) *errorAt = result.IsError() ? result.Offset() : zero;
  return false;
}

bool JsonWriter::whole(bool negative, std::uint64_t u) {
  char buf[21];
  char* p = digits(buf + sizeof buf, u);
  if (negative) *--p = '-';
  return RawValue(p, std::size_t(buf + sizeof buf - p), rapidjson::kNumberType);
}

bool JsonWriter::Double(double d) {
  float f = float(d);
  if (!std::isfinite(f)) return false;  // as RapidJSON's writer refuses a double that is not finite
  if (f == 0) return RawValue(std::signbit(f) ? "-0.0" : "0.0", 3 + std::signbit(f), rapidjson::kNumberType);
  // f = n * 10^-s with n of nine digits. A float needs at most 10^45 or
  // 10^-38 here; the powers' rounding is far below the ninth digit.
  double a = std::fabs(double(f)), p = 1;
  int s = 0;
  while (a * p < 1e8) p *= 10, s++;
  while (a * p >= 1e9) p /= 10, s--;
  std::uint64_t n = std::uint64_t(std::llround(a * p));
  if (n >= 1000000000) n /= 10, s--;
  for (; n % 10 == 0; n /= 10) s--;
  char ds[20];
  const char* first = digits(ds + sizeof ds, n);
  int count = int(ds + sizeof ds - first);
  char buf[64];
  int len = 0;
  if (f < 0) buf[len++] = '-';
  int whole = count - s;  // digits before the point
  if (whole <= 0) {
    buf[len++] = '0';
    buf[len++] = '.';
    for (; whole < 0; whole++) buf[len++] = '0';
  }
  for (int i = 0; i < count; i++) {
    buf[len++] = first[i];
    if (i + 1 == whole && i + 1 < count) buf[len++] = '.';
  }
  for (; whole > count; whole--) buf[len++] = '0';
  if (s <= 0) buf[len++] = '.', buf[len++] = '0';
  return RawValue(buf, std::size_t(len), rapidjson::kNumberType);
}

bool wholeNumber(std::string_view s, int& out) {
  bool negative = !s.empty() && s[0] == '-';
  if (negative) s.remove_prefix(1);
  if (s.empty()) return false;
  long long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) return false;
  out = int(v);
  return true;
}

std::string decimal(long long v) {
  char buf[21];
  char* p =
      digits(buf + sizeof buf, v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v));
  if (v < 0) *--p = '-';
  return std::string(p, buf + sizeof buf);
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
