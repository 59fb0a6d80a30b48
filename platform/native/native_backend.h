// The native backend: data from a folder, the preference store in a file,
// and every outward effect (alerts, opened addresses, keyboard, drawing)
// recorded so that tests and tools can read it.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../engine/backend.h"

namespace eng {

class NativeBackend : public Backend {
 public:
  explicit NativeBackend(std::filesystem::path dataRoot = {}, std::filesystem::path prefsFile = {});

  std::optional<std::string> loadText(const std::string& name) override;
  bool textComing(const std::string& name) override { return heldBack.count(name) > 0; }
  std::string languageTag() override { return language; }
  std::string deviceModel() override { return model; }
  Orientation orientation() override { return orientation_; }
  void requestOrientation(Orientation o) override;
  Reachability reachability() override { return reach; }
  void openUrl(const std::string& url) override { urls.push_back(url); }
  std::string appAddress() override { return address; }
  void showAlert(const std::string& title, const std::string& message) override { alerts.push_back({title, message}); }
  void vibrate(int ms) override { vibrations.push_back(ms); }
  void setKeepAwake(bool on) override { keepAwake = on; }
  bool canSpeak(const std::string& lang) override { return voices.count(lang) > 0; }
  void speak(const std::string& text, const std::string& lang) override { spoken.push_back({text, lang}); }
  void keyboardOpen(const std::string& text) override {
    keyboardShown = true;
    keyboard = text;
    keyboardOpens++;
  }
  std::string keyboardText() override { return keyboard; }
  void keyboardSetText(const std::string& text) override { keyboard = text; }
  bool keyboardVisible() override { return keyboardShown; }
  void keyboardClose(const std::string& focusNext) override {
    keyboardShown = false;
    focused = focusNext;
  }
  void log(const std::string& line) override;
  std::optional<std::string> prefsLoad() override;
  bool prefsSave(const std::string& text) override;
  void prefsSetAside() override;
  std::optional<std::string> sessionLoad() override { return session; }
  void sessionSave(const std::string& text) override {
    session = text;
    sessionSaves++;
  }
  void screenShown(const std::string& name) override { screens.push_back(name); }
  bool reducedMotion() override { return reduceMotion; }
  bool alertOpen() override { return alertsOpen; }
  void present(const std::string& ops) override {
    lastOps = ops;
    presents++;
  }

  // Writes `text` to `path` so that the file holds either its old or its new
  // content at every moment, even if the process dies midway.
  static bool writeAtomically(const std::filesystem::path& path, const std::string& text);

  std::filesystem::path dataRoot, prefsFile;
  // Texts still on their way, as a slow download of them would be: none
  // until a test takes the name out.
  std::set<std::string> heldBack;
  std::string language = "en-US";
  std::string model = "Native";
  Reachability reach = Reachability::ViaLocalArea;
  bool echoLog = false;
  bool prefsWritable = true;
  std::string memoryPrefs;  // used when there is no prefs file
  // When the device cannot turn (a phone held upright with the lock refused),
  // requests are recorded but the screen stays as it is.
  bool orientationLocked = false;

  std::vector<std::string> urls;
  std::string address;  // where the app is served from, if anywhere
  std::vector<std::pair<std::string, std::string>> alerts;
  std::vector<int> vibrations;
  std::vector<Orientation> orientationRequests;
  bool keepAwake = false;
  std::set<std::string> voices;                             // languages with a voice: none unless a test gives some
  std::vector<std::pair<std::string, std::string>> spoken;  // text, language
  std::string keyboard;
  bool keyboardShown = false;
  int keyboardOpens = 0;
  std::string focused;  // the control the last keyboardClose focused
  std::string lastOps;
  int presents = 0;
  // The session record lives in memory: a test reloads a harness with it.
  std::optional<std::string> session;
  int sessionSaves = 0;
  std::vector<std::string> screens;  // as told to the page
  bool reduceMotion = false;
  bool alertsOpen = false;  // a test's stand-in for an alert not yet answered

 private:
  std::string salvagePrefs(const std::string& text);
  Orientation orientation_ = Orientation::Portrait;
};

// A data file read whole. Only a regular file is read (a FIFO, a device or a
// folder could block or never end), and at most `maxBytes` of it.
struct FileText {
  std::string text;
  std::string error;  // "" when read; else why not, e.g. "missing", "a folder, not a file"
  bool missing = false;
  bool ok() const { return error.empty(); }
};
constexpr std::size_t kMaxDataFileBytes = 4u << 20;
FileText readDataFile(const std::filesystem::path& path, std::size_t maxBytes = kMaxDataFileBytes);

// Finds the data folder: $CLINKO_DATA, else data/ next to the program or in
// the folders above it (the build tree), else the data folder of the source tree.
std::filesystem::path findDataRoot(const char* argv0);

}  // namespace eng
