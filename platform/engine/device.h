// The device under the game: its language, model and orientation, network
// reachability, links, alerts, vibration, the screen wake lock, the
// on-screen keyboard and text resources, all on top of the backend.
//
// Contents: SystemLanguage and its names, Device.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backend.h"

namespace eng {

// Names of system languages; French is 14 in this list.
enum class SystemLanguage {
  Afrikaans,
  Arabic,
  Basque,
  Belarusian,
  Bulgarian,
  Catalan,
  Chinese,
  Czech,
  Danish,
  Dutch,
  English,
  Estonian,
  Faroese,
  Finnish,
  French,
  German,
  Greek,
  Hebrew,
  Hungarian,
  Icelandic,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Latvian,
  Lithuanian,
  Norwegian,
  Polish,
  Portuguese,
  Romanian,
  Russian,
  SerboCroatian,
  Slovak,
  Slovenian,
  Spanish,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
  ChineseSimplified,
  ChineseTraditional,
  Unknown
};
const char* languageName(SystemLanguage l);
SystemLanguage languageFromTag(const std::string& tag);

// Device services on top of the backend.
class Device {
 public:
  explicit Device(Backend& b) : b_(b) {}
  SystemLanguage language() const;
  bool isFrench() const { return language() == SystemLanguage::French; }
  std::string model() const { return b_.deviceModel(); }
  Orientation orientation() const { return b_.orientation(); }
  void setOrientation(Orientation o);  // nothing when the screen shows that side
  // Asks even for the side the screen shows, so that the page knows which
  // side the game wants when the player turns the phone.
  void requireOrientation(Orientation o) { b_.requestOrientation(o); }
  Reachability reachability() const { return b_.reachability(); }
  void openUrl(const std::string& url) { b_.openUrl(url); }
  std::string appAddress() const { return b_.appAddress(); }
  void alert(const std::string& title, const std::string& message) { b_.showAlert(title, message); }
  void vibrate(int ms) { b_.vibrate(ms); }
  void keepAwake(bool on) { b_.setKeepAwake(on); }
  bool canSpeak(const std::string& lang) const { return b_.canSpeak(lang); }
  void speak(const std::string& text, const std::string& lang) { b_.speak(text, lang); }
  std::optional<std::string> loadText(const std::string& name) { return b_.loadText(name); }
  bool textComing(const std::string& name) { return b_.textComing(name); }

  // On-screen keyboard. open returns a handle; an older keyboard keeps the
  // text it had when another one was opened, and no longer follows typing.
  int keyboardOpen(const std::string& text);
  std::string keyboardText(int handle) const;
  void keyboardSetText(int handle, const std::string& text);
  bool keyboardVisible() const { return b_.keyboardVisible(); }
  bool keyboardIsCurrent(int handle) const { return handle != 0 && handle == keyboard_; }
  void keyboardClose(const std::string& focusNext) { b_.keyboardClose(focusNext); }

 private:
  Backend& b_;
  int keyboard_ = 0;
  // The last text of every superseded keyboard, kept for as long as the
  // engine runs: a field may read it long after (a few bytes each). Handles
  // count from 1, so the text of keyboard h is at h - 1.
  std::vector<std::string> closed_;
};

}  // namespace eng
