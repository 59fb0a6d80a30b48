// The app shell: the references to the main panels and the handlers that move
// between them, the start-up work (tablet icon layout, the translation table,
// the social SDK), the rate-me prompt and the share message.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/GameScript.h"
#include "platform/engine/widgets.h"

class ButtonActions : public eng::Component {
 public:
  // ---- scene references ----
  std::vector<eng::ObjectRef> icons;  // re-laid on an "iPad"
  eng::Ref<eng::PanelGroup> startPanel;
  eng::Ref<eng::PanelGroup> categoriesPanel;
  eng::Ref<eng::PanelGroup> gamePanel;
  eng::Ref<eng::PanelGroup> AddRulePanel;
  eng::Ref<eng::PanelGroup> rateMePopUP;
  eng::Ref<eng::PanelGroup> titleIcon;
  eng::Ref<GameScript> gs;  // read for whether a game runs

  // Asked when the rate-me prompt is due: true while another prompt shows,
  // and it then waits. Set by the screens' owner; unset, it opens at once.
  std::function<bool()> otherPromptShows;

  void awake() override;
  void start() override;

  // ---- navigation handlers ----
  void ShowTheCategories();
  void BackButtonAction();
  void StartGameCategory();
  void BackToCategories();
  void AddRulePause();
  void HideAddRulePause();
  void hideTitleIcon();
  void showTitleIcon();

  // ---- rate-me prompt and sharing ----
  void rateMeButtonAction();
  void NeverShowRateMePopUP();
  void closeRateMePOPUP();
  void shareToTwitter();

  // URL escaping of the share address: space as '+', control and non-ASCII
  // bytes and the reserved characters as %xx in lowercase hex.
  static std::string EscapeURL(std::string_view text);

 private:
  bool gameRunning() const;
  void InitCallback();
  void OnHide(bool isGameShown);
  void ExecuteAfterTime(float time);
  void closeRateMe();  // the closing sequence shared by the prompt's three handlers
  void ShareToTwitterMessage(const std::string& textToDisplay);
};

void registerButtonActions();
