// The web backend: every call goes to the page's bridge (web/bridge.js),
// which the page hands to the module as Module.bridge. Text resources were
// fetched by the page before main ran and are read from it synchronously.
#pragma once

#include <string>

#include "../engine/backend.h"
#include "../engine/math.h"

namespace eng {

class WebBackend : public Backend {
 public:
  std::optional<std::string> loadText(const std::string& name) override;
  bool textComing(const std::string& name) override;
  std::string languageTag() override;
  std::string deviceModel() override;
  Orientation orientation() override;
  void requestOrientation(Orientation o) override;
  Reachability reachability() override;
  void openUrl(const std::string& url) override;
  std::string appAddress() override;
  void showAlert(const std::string& title, const std::string& message) override;
  void vibrate(int milliseconds) override;
  bool canSpeak(const std::string& lang) override;
  void speak(const std::string& text, const std::string& lang) override;
  void setKeepAwake(bool on) override;

  void keyboardOpen(const std::string& text) override;
  std::string keyboardText() override;
  void keyboardSetText(const std::string& text) override;
  bool keyboardVisible() override;
  void keyboardClose(const std::string& focusNext) override;

  void log(const std::string& line) override;

  std::optional<std::string> prefsLoad() override;
  bool prefsSave(const std::string& text) override;
  void prefsSetAside() override;

  std::optional<std::string> sessionLoad() override;
  void sessionSave(const std::string& text) override;
  void screenShown(const std::string& name) override;
  bool reducedMotion() override;
  bool alertOpen() override;

  void present(const std::string& ops) override;

  // Page side, outside the engine's interface.
  std::string queryParam(const std::string& name);  // "" when absent
  Vec2 canvasSize();                                // in canvas units
  std::uint32_t randomSeed();
  // Replaces the page with a message when the game cannot start.
  void showFatal(const std::string& message);
  // The scene is being built: the page calls clk_start_step until it is done.
  void startSteps();
  // The scene is ready: the page starts sending frames and input.
  void started();
};

}  // namespace eng
