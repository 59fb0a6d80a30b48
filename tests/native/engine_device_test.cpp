// The device under the game: the language from the system's tag, the side
// the screen is asked for, and keyboards that outlive the next one.
#include <gtest/gtest.h>

#include "platform/engine/device.h"
#include "platform/native/native_backend.h"

namespace {

using eng::SystemLanguage;

TEST(EngineDevice, LanguageFromTheSystemTag) {
  const std::pair<const char*, SystemLanguage> cases[] = {
      {"fr-FR", SystemLanguage::French},
      {"FR", SystemLanguage::French},
      {"fr_CA", SystemLanguage::French},
      {"en-US", SystemLanguage::English},
      {"nb-NO", SystemLanguage::Norwegian},
      {"no", SystemLanguage::Norwegian},
      {"zh-Hant-TW", SystemLanguage::ChineseTraditional},
      {"zh-HK", SystemLanguage::ChineseTraditional},
      {"zh-CN", SystemLanguage::ChineseSimplified},
      {"zh", SystemLanguage::ChineseSimplified},
      {"frr", SystemLanguage::Unknown},  // another language, not a French variant
      {"english", SystemLanguage::Unknown},
      {"", SystemLanguage::Unknown},
  };
  for (auto [tag, lang] : cases) EXPECT_EQ(eng::languageFromTag(tag), lang) << tag;
  EXPECT_STREQ(eng::languageName(SystemLanguage::French), "French");
  EXPECT_STREQ(eng::languageName(SystemLanguage::Unknown), "Unknown");
}

TEST(EngineDevice, SetOrientationAsksOnlyForAnotherSideRequireAlways) {
  eng::NativeBackend b;
  eng::Device d(b);
  d.setOrientation(eng::Orientation::Portrait);  // the side the screen shows
  EXPECT_TRUE(b.orientationRequests.empty());
  d.requireOrientation(eng::Orientation::Portrait);
  d.setOrientation(eng::Orientation::LandscapeLeft);
  EXPECT_EQ(b.orientationRequests,
            (std::vector<eng::Orientation>{eng::Orientation::Portrait, eng::Orientation::LandscapeLeft}));
}

TEST(EngineDevice, AnOlderKeyboardKeepsItsLastTextAndNoLongerFollowsTyping) {
  eng::NativeBackend b;
  eng::Device d(b);
  int first = d.keyboardOpen("A");
  b.keyboard = "Ana";  // typed
  EXPECT_EQ(d.keyboardText(first), "Ana");
  int second = d.keyboardOpen("");
  EXPECT_NE(second, first);
  b.keyboard = "Ben";
  EXPECT_EQ(d.keyboardText(first), "Ana");
  EXPECT_EQ(d.keyboardText(second), "Ben");
  EXPECT_FALSE(d.keyboardIsCurrent(first));
  EXPECT_TRUE(d.keyboardIsCurrent(second));

  // Setting the older one's text leaves the keyboard on screen alone.
  d.keyboardSetText(first, "Anabel");
  EXPECT_EQ(d.keyboardText(first), "Anabel");
  EXPECT_EQ(b.keyboard, "Ben");
  d.keyboardSetText(second, "Bea");
  EXPECT_EQ(b.keyboard, "Bea");

  // Handles that were never given read empty and change nothing.
  for (int h : {0, -1, 99}) {
    d.keyboardSetText(h, "x");
    EXPECT_EQ(d.keyboardText(h), "") << h;
    EXPECT_FALSE(d.keyboardIsCurrent(h)) << h;
  }
  EXPECT_EQ(d.keyboardText(first), "Anabel");
  EXPECT_EQ(b.keyboard, "Bea");
}

}  // namespace
