// Languages by system tag, and the device's services on top of the backend.
// Sections: languages, device.
#include "device.h"

#include <cctype>

namespace eng {

// ---- languages ----

namespace {
// Indexed by the enumerator's integer value, so the names must stay in the exact order of
// SystemLanguage: French is 14 and its name is the fifteenth entry. A language added there needs
// its name at the same place here, or every later name is off by one.
const char* const kLanguageNames[] = {
    "Afrikaans",  "Arabic",   "Basque",  "Belarusian",    "Bulgarian",  "Catalan",           "Chinese",
    "Czech",      "Danish",   "Dutch",   "English",       "Estonian",   "Faroese",           "Finnish",
    "French",     "German",   "Greek",   "Hebrew",        "Hungarian",  "Icelandic",         "Indonesian",
    "Italian",    "Japanese", "Korean",  "Latvian",       "Lithuanian", "Norwegian",         "Polish",
    "Portuguese", "Romanian", "Russian", "SerboCroatian", "Slovak",     "Slovenian",         "Spanish",
    "Swedish",    "Thai",     "Turkish", "Ukrainian",     "Vietnamese", "ChineseSimplified", "ChineseTraditional",
    "Unknown"};
}  // namespace

// There is no range check, so l must be a declared enumerator; Unknown is one and has its own
// name.
const char* languageName(SystemLanguage l) { return kLanguageNames[int(l)]; }

// Apart from Chinese, only the part before the first separator counts, in any letter case: "fr-CA"
// and "FR_fr" both give French.
SystemLanguage languageFromTag(const std::string& tag) {
  // Codes are lower case because they are compared with the lowered primary part. Chinese has no
  // row, as it is settled before the search.
  static const std::pair<const char*, SystemLanguage> table[] = {
      {"af", SystemLanguage::Afrikaans},  {"ar", SystemLanguage::Arabic},        {"eu", SystemLanguage::Basque},
      {"be", SystemLanguage::Belarusian}, {"bg", SystemLanguage::Bulgarian},     {"ca", SystemLanguage::Catalan},
      {"cs", SystemLanguage::Czech},      {"da", SystemLanguage::Danish},        {"nl", SystemLanguage::Dutch},
      {"en", SystemLanguage::English},    {"et", SystemLanguage::Estonian},      {"fo", SystemLanguage::Faroese},
      {"fi", SystemLanguage::Finnish},    {"fr", SystemLanguage::French},        {"de", SystemLanguage::German},
      {"el", SystemLanguage::Greek},      {"he", SystemLanguage::Hebrew},        {"hu", SystemLanguage::Hungarian},
      {"is", SystemLanguage::Icelandic},  {"id", SystemLanguage::Indonesian},    {"it", SystemLanguage::Italian},
      {"ja", SystemLanguage::Japanese},   {"ko", SystemLanguage::Korean},        {"lv", SystemLanguage::Latvian},
      {"lt", SystemLanguage::Lithuanian}, {"nb", SystemLanguage::Norwegian},     {"no", SystemLanguage::Norwegian},
      {"pl", SystemLanguage::Polish},     {"pt", SystemLanguage::Portuguese},    {"ro", SystemLanguage::Romanian},
      {"ru", SystemLanguage::Russian},    {"sh", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},
      {"sl", SystemLanguage::Slovenian},  {"es", SystemLanguage::Spanish},       {"sv", SystemLanguage::Swedish},
      {"th", SystemLanguage::Thai},       {"tr", SystemLanguage::Turkish},       {"uk", SystemLanguage::Ukrainian},
      {"vi", SystemLanguage::Vietnamese}};
  std::string primary;
  for (char c : tag) {
    // An empty tag, or one that starts with a separator, leaves primary empty; that matches no row
    // and ends as Unknown.
    if (c == '-' || c == '_') break;
    // The cast matters: std::tolower is undefined for the negative values a plain char can hold.
    primary += char(std::tolower(static_cast<unsigned char>(c)));
  }
  // The script or region decides here, so the whole tag is searched: "zh-TW" becomes "zh-tw" and
  // gives ChineseTraditional, while a bare "zh" gives ChineseSimplified. The plain Chinese
  // enumerator is never returned.
  if (primary == "zh") {
    std::string lower;
    for (char c : tag) lower += char(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("hant") != std::string::npos || lower.find("-tw") != std::string::npos ||
        lower.find("-hk") != std::string::npos)
      return SystemLanguage::ChineseTraditional;
    return SystemLanguage::ChineseSimplified;
  }
  for (auto& [code, lang] : table)
    if (primary == code) return lang;
  return SystemLanguage::Unknown;
}

// ---- device ----

SystemLanguage Device::language() const { return languageFromTag(b_.languageTag()); }

void Device::setOrientation(Orientation o) {
  if (b_.orientation() == o) return;  // asking for the side in force changes nothing
  b_.requestOrientation(o);
}

int Device::keyboardOpen(const std::string& text) {
  // Every superseded keyboard keeps its last text for as long as the
  // engine runs: a field may read it long after (a few bytes per keyboard).
  if (keyboard_) closed_.push_back(b_.keyboardText());
  b_.keyboardOpen(text);
  return ++keyboard_;
}

std::string Device::keyboardText(int handle) const {
  if (handle == keyboard_) return b_.keyboardText();
  // The test for handle > 0 keeps 0 from wrapping to a huge index; a handle never given out reads
  // as empty.
  return handle > 0 && std::size_t(handle) <= closed_.size() ? closed_[std::size_t(handle) - 1] : "";
}

// Text set on a superseded handle changes only its stored copy, not the keyboard on screen; an
// unknown handle is ignored.
void Device::keyboardSetText(int handle, const std::string& text) {
  if (handle == keyboard_) b_.keyboardSetText(text);
  else if (handle > 0 && std::size_t(handle) <= closed_.size()) closed_[std::size_t(handle) - 1] = text;
}

}  // namespace eng
