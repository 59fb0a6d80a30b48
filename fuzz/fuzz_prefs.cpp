// The preference store text: Prefs::parse, and for every text it accepts,
// serialise and parse again, which must give the same values and text. The
// store is then opened over the same text the way the engine does at start.
#include "fuzz_common.h"
#include "platform/engine/engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::map<std::string, int> values;
  bool ok = eng::Prefs::parse(text, values);
  if (!ok) {
    values.clear();  // a rejected text may have filled part of it; the store starts empty then
  } else {
    std::string once = eng::Prefs::serialise(values);
    std::map<std::string, int> again;
    FUZZ_CHECK(eng::Prefs::parse(once, again));
    FUZZ_CHECK(again == values);
    FUZZ_CHECK(eng::Prefs::serialise(again) == once);
  }

  // The store as the engine opens it: an unreadable text gives an empty store.
  eng::NativeBackend b;
  b.memoryPrefs = text;
  eng::Prefs prefs(b);
  for (auto& [k, v] : values) FUZZ_CHECK(prefs.getInt(k, v == 0 ? 1 : 0) == v);
  prefs.setInt("neverRateMePopUp", 1);
  std::map<std::string, int> saved;
  FUZZ_CHECK(eng::Prefs::parse(b.memoryPrefs, saved));
  FUZZ_CHECK(saved.at("neverRateMePopUp") == 1);
  FUZZ_CHECK(saved.size() == values.size() + (values.count("neverRateMePopUp") ? 0 : 1));
  return 0;
}
