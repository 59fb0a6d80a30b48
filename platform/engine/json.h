// Reading JSON: RapidJSON's document, parsed strictly (UTF-8 checked, no
// recursion, so no nesting depth can overflow the stack), and the few reads
// the engine and the game make on it. An object is read as a map: a key given
// twice means its last value, and members are visited in key order.
#pragma once

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Where the parser, the document and the writer grow their working stacks:
// a new block, the bytes copied, the old one freed. The C library's realloc,
// which tries to grow a block in place, is 0.7 KB of the wasm that nothing
// else needs.
struct JsonStack {
  static const bool kNeedFree = true;
  void* Malloc(std::size_t size);
  void* Realloc(void* old, std::size_t oldSize, std::size_t newSize);
  static void Free(void* p);
};

using Json = rapidjson::Value;
using JsonDoc = rapidjson::GenericDocument<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>, JsonStack>;
using JsonBuffer = rapidjson::GenericStringBuffer<rapidjson::UTF8<>, JsonStack>;
// Writing JSON text: w.StartObject(), w.Key("k"), w.Int(1) ... into a
// JsonBuffer. Whole numbers are written by one plain loop
// rather than RapidJSON's unrolled routines (2.6 KB of the wasm); the text
// is the same. Other numbers are written as the float they hold (all the
// engine and the game keep), in nine significant digits, which read back as
// the same float: RapidJSON's shortest form of a double needs its Grisu
// tables (2 KB of the wasm).
class JsonWriter : public rapidjson::Writer<JsonBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, JsonStack> {
 public:
  using Writer::Writer;
  bool Double(double d);
  bool Int(int i) { return whole(i < 0, i < 0 ? 0u - unsigned(i) : unsigned(i)); }
  bool Uint(unsigned u) { return whole(false, u); }
  bool Int64(std::int64_t i) {
    return whole(i < 0, i < 0 ? 0ull - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i));
  }
  bool Uint64(std::uint64_t u) { return whole(false, u); }

 private:
  bool whole(bool negative, std::uint64_t u);
};

// Parses `text` into `doc`. On failure returns false, with `errorAt` set to
// the byte where the text goes wrong.
bool parseJson(JsonDoc& doc, std::string_view text, std::size_t* errorAt = nullptr);

// Whether `s` is a whole number that fits an int: an optional '-' and
// digits, nothing else (as std::from_chars reads them, whose code for every
// integer type the wasm would otherwise carry).
bool wholeNumber(std::string_view s, int& out);
// A whole number in decimal, as std::to_string writes it (whose digit
// tables the wasm then leaves out).
std::string decimal(long long v);

inline std::string str(const Json& j) { return std::string(j.GetString(), j.GetStringLength()); }
inline std::string_view view(const Json& j) { return std::string_view(j.GetString(), j.GetStringLength()); }
bool is(const Json& j, std::string_view s);  // a string equal to s

// The value of `key` in an object (its last, if given twice), or null.
const Json* member(const Json& object, std::string_view key);
// An object's members in key order, each key once (its last value).
std::vector<const Json::Member*> members(const Json& object);

inline void write(JsonWriter& w, const std::string& s) { w.String(s.data(), rapidjson::SizeType(s.size())); }
inline void write(JsonWriter& w, const char* s) { w.String(s); }
inline void write(JsonWriter& w, int v) { w.Int(v); }
inline void write(JsonWriter& w, bool v) { w.Bool(v); }
inline void write(JsonWriter& w, float v) { w.Double(double(v)); }
template <class T>
void write(JsonWriter& w, const std::vector<T>& list) {
  w.StartArray();
  for (auto& v : list) write(w, v);
  w.EndArray();
}
// One member of the object being written.
template <class T>
void write(JsonWriter& w, const char* key, const T& v) {
  w.Key(key);
  write(w, v);
}

}  // namespace eng
