// The translation table: the input is the text of the translation file. It is
// read as an English and as a French device would read it, then fixed keys
// and keys taken from the input are looked up and checked against the rule:
// the current language's text, else the English one, else the key itself.
#include <nlohmann/json.hpp>
#include <vector>

#include "Scripts/ReturnJSON.h"
#include "fuzz_common.h"
#include "json_mutator.h"
#include "platform/engine/engine.h"

namespace {

std::string expected(const nlohmann::json& doc, const std::string& lang, const std::string& key) {
  if (!doc.is_object()) return key;
  for (const std::string& l : {lang, std::string("en")}) {
    auto t = doc.find(l);
    if (t == doc.end() || !t->is_object()) continue;
    auto v = t->find(key);
    if (v != t->end() && v->is_string()) return v->get<std::string>();
  }
  return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  // This reference parser stops at a zero byte; JSON never holds one.
  if (text.find('\0') != std::string::npos) doc = nlohmann::json::value_t::discarded;

  std::vector<std::string> keys = {"card_rule", "next_0", "next_7", "load_error", "category4_description",
                                   "",          "en",     "fr"};
  // Keys the input itself holds, and a raw slice of it.
  if (doc.is_object())
    for (const char* l : {"en", "fr"})
      if (auto t = doc.find(l); t != doc.end() && t->is_object()) {
        int n = 0;
        for (auto& [k, v] : t->items()) {
          if (n++ == 4) break;
          keys.push_back(k);
        }
      }
  keys.push_back(text.substr(0, std::min<std::size_t>(text.size(), 24)));

  for (const char* tag : {"en-US", "fr-FR"}) {
    fuzz::Backend b;
    b.language = tag;
    b.texts["translation"] = text;
    eng::Engine engine(b, 1);
    ReturnJSON::ReadingTranslationJson("translation");
    std::string lang = std::string(tag) == "fr-FR" ? "fr" : "en";
    FUZZ_CHECK(ReturnJSON::currentLanguage() == lang);
    for (auto& k : keys) FUZZ_CHECK(ReturnJSON::getTranslationForKey(k) == expected(doc, lang, k));
  }
  return 0;
}
