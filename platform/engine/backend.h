// The narrow interface between the engine and what it runs on: the native
// backend (files, tests, the command-line program) and the web backend (the
// page's bridge). Nothing else in the engine knows which one it runs on.
#pragma once

#include <optional>
#include <string>

namespace eng {

enum class Orientation { Portrait, LandscapeLeft, LandscapeRight };
enum class Reachability { NotReachable, ViaCarrierData, ViaLocalArea };

struct Backend {
  virtual ~Backend() = default;

  // A text resource by name from the data root ("translation", "Json_ENG").
  virtual std::optional<std::string> loadText(const std::string& name) = 0;
  // Whether a text that loadText does not give yet is still on its way (the
  // page's download of it not done): a caller may wait for it rather than
  // take it as missing.
  virtual bool textComing(const std::string& name) {
    (void)name;
    return false;
  }

  virtual std::string languageTag() = 0;  // BCP 47, e.g. "fr-FR"
  virtual std::string deviceModel() = 0;
  virtual Orientation orientation() = 0;  // what the screen shows now
  virtual void requestOrientation(Orientation o) = 0;
  virtual Reachability reachability() = 0;
  virtual void openUrl(const std::string& url) = 0;
  // Where the app itself can be reached (the page's address), if anywhere.
  virtual std::string appAddress() { return ""; }
  virtual void showAlert(const std::string& title, const std::string& message) = 0;
  virtual void vibrate(int milliseconds) { (void)milliseconds; }
  virtual void setKeepAwake(bool on) { (void)on; }
  // The device's own speech synthesis, never a voice over the network:
  // whether it has a voice for a language ("en", "fr"), and reading a text
  // in it (a reading still going is cut short).
  virtual bool canSpeak(const std::string& lang) {
    (void)lang;
    return false;
  }
  virtual void speak(const std::string& text, const std::string& lang) {
    (void)text;
    (void)lang;
  }

  // The on-screen keyboard: one at a time.
  virtual void keyboardOpen(const std::string& text) = 0;
  virtual std::string keyboardText() = 0;
  virtual void keyboardSetText(const std::string& text) = 0;
  virtual bool keyboardVisible() = 0;
  // Closes the keyboard and moves the focus to the control of the object
  // named `focusNext` (nowhere for "").
  virtual void keyboardClose(const std::string& focusNext) { (void)focusNext; }

  virtual void log(const std::string& line) = 0;

  // The preference store as one serialised text. save returns false when the
  // store could not be written (the engine then keeps it in memory only).
  virtual std::optional<std::string> prefsLoad() = 0;
  virtual bool prefsSave(const std::string& text) = 0;
  // Keeps an unreadable store beside the new one (a file "<store>.broken",
  // a second localStorage key) instead of letting the next save overwrite it.
  virtual void prefsSetAside() {}

  // The tab's session record: kept while the tab lives (a reload, a tab the
  // browser discarded) and gone with it. None when there is none or it
  // cannot be read; a save that fails is dropped.
  virtual std::optional<std::string> sessionLoad() { return std::nullopt; }
  virtual void sessionSave(const std::string& text) { (void)text; }
  // Which screen shows ("start", "categories", "game"), for the page's
  // history, so that the browser's Back goes to the previous screen.
  virtual void screenShown(const std::string& name) { (void)name; }
  // The player asked the system for less motion.
  virtual bool reducedMotion() { return false; }
  // A system alert is still open (the caller of showAlert does not wait).
  virtual bool alertOpen() { return false; }

  // Changes of the drawn scene since the last frame, as JSON ops (render.h).
  virtual void present(const std::string& ops) = 0;
};

}  // namespace eng
