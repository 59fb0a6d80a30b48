// The category page: four category buttons with translated titles and
// descriptions on a paged view with a page indicator and arrows to the
// previous and next page. The same texts go onto the end-of-game menu. A
// category press starts a game and shows the game panel.
#pragma once

#include <string>
#include <vector>

#include "Scripts/ButtonActions.h"
#include "Scripts/GameScript.h"
#include "platform/engine/widgets.h"

class CategoriesPanelScript : public eng::Component {
 public:
  eng::ObjectRef category1, category2, category3, category4;
  eng::Ref<eng::Image> pageIndex;
  std::string indexPage1, indexPage2, indexPage3;  // indicator pictures
  eng::Ref<GameScript> gs;
  eng::Ref<ButtonActions> ba;
  eng::Ref<eng::ScrollView> scrollView;              // horizontal, paged
  std::vector<eng::Ref<eng::Text>> gameOverScreens;  // title, description of categories 2, 3, 4, 1
  // Shown only where they lead somewhere: no previous page on the first,
  // no next on the last, and neither, nor the indicator, when all fit.
  eng::Ref<eng::PanelGroup> previousArrow, nextArrow, indicatorGroup;

  void start() override;
  void update() override;

  // ---- handlers ----
  void category2Press();
  void category3Press();
  void category4Press();
  void endGameCat2Press();
  void endGameCat3Press();
  void endGameCat4Press();
  void showPreviousPage();
  void showNextPage();

 private:
  void fillCategory(int category, eng::ObjectRef button, int endTitle, int endDescription);
  void startCategory(void (GameScript::*entry)());
};

void registerCategoriesPanelScript();
