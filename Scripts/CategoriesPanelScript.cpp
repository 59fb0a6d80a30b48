/*
 * Fills the category buttons and the end-of-game labels once at start, then keeps the arrows and
 * the page indicator in step with the scroll view each frame. Presses from both menus go through
 * startCategory, which starts the game and then asks ButtonActions to change the panel.
 */
#include "Scripts/CategoriesPanelScript.h"

#include "Scripts/ReturnJSON.h"
#include "platform/engine/engine.h"
#include "platform/engine/registry_json.h"

void CategoriesPanelScript::start() {
  // gameOverScreens holds a title and a description for categories 2, 3, 4, 1 in that order. From
  // category 2 up the title is at 2 * (category - 2), so category 4 uses 4 and 5, and category 1
  // takes the last pair.
  fillCategory(1, category1, 6, 7);
  fillCategory(2, category2, 0, 1);
  fillCategory(3, category3, 2, 3);
  fillCategory(4, category4, 4, 5);
}

// Goes by the order of the Text components under the button: the first is the title, the second
// the description. Without a button the matching end-of-game labels are left alone too.
void CategoriesPanelScript::fillCategory(int category, eng::ObjectRef button, int endTitle, int endDescription) {
  auto* o = button.get();
  if (!o) return;
  auto texts = o->getAllInChildren<eng::Text>();
  // An index past the end of the list gives null, so a shorter list just skips those labels.
  auto endLabel = [this](int i) -> eng::Text* {
    return std::size_t(i) < gameOverScreens.size() ? gameOverScreens[std::size_t(i)].get() : nullptr;
  };
  std::string key = "category" + eng::decimal(category);

  if (texts.size() > 0) {
    eng::Text* title = texts[0];
    // This title is written here instead of coming from the table, and its size tag needs richText
    // switched on.
    if (category == 4 && eng::device().isFrench()) {
      title->text = "3<size=10>EME</size> MI-TEMPS";
      title->richText = true;
    } else {
      title->text = ReturnJSON::getTranslationForKey(key);
    }
    if (auto* end = endLabel(endTitle)) {
      end->text = title->text;
      // Rich text is only ever switched on here; a label that already has it keeps it.
      end->richText = end->richText || title->richText;
    }
  }
  if (texts.size() > 1) {
    eng::Text* description = texts[1];
    description->text = ReturnJSON::getTranslationForKey(key + "_description");
    if (auto* end = endLabel(endDescription)) end->text = description->text;
  }
}

// The indicator passes false for takesTaps, so it shows without blocking input.
static void showIf(const eng::Ref<eng::PanelGroup>& g, bool shown, bool takesTaps = true) {
  if (auto* p = g.get()) {
    p->alpha = shown ? 1.0f : 0.0f;
    p->blocksInput = shown && takesTaps;
  }
}

void CategoriesPanelScript::update() {
  auto* view = scrollView.get();
  if (!view) return;
  // Pages count from 0. With one page, 0 > 0, 0 < 0 and 1 > 1 all fail and nothing shows; on page
  // 1 of 3 both arrows and the indicator do.
  int page = view->currentPage(), pages = view->pageCount();
  showIf(previousArrow, page > 0);
  showIf(nextArrow, page < pages - 1);
  showIf(indicatorGroup, pages > 1, false);
  auto* indicator = pageIndex.get();
  if (!indicator) return;
  switch (page) {
    case 0: indicator->sprite = indexPage1; break;
    case 1: indicator->sprite = indexPage2; break;
    case 2: indicator->sprite = indexPage3; break;
    default: break;  // keeps its picture
  }
}

// Steps from the page the view reports now, so no page number of its own has to be kept in step
// with scrolling.
void CategoriesPanelScript::showPreviousPage() {
  if (auto* view = scrollView.get()) view->setPage(view->currentPage() - 1);
}

void CategoriesPanelScript::showNextPage() {
  if (auto* view = scrollView.get()) view->setPage(view->currentPage() + 1);
}

// The order matters: StartGameCategory returns at once unless a game is running, so calling it
// before the entry would leave the player on the category page.
void CategoriesPanelScript::startCategory(void (GameScript::*entry)()) {
  if (auto* g = gs.get()) (g->*entry)();
  if (auto* b = ba.get()) b->StartGameCategory();
}

void CategoriesPanelScript::category2Press() { startCategory(&GameScript::StartGameCategoryScript2); }
void CategoriesPanelScript::category3Press() { startCategory(&GameScript::StartGameCategoryScript3); }
void CategoriesPanelScript::category4Press() { startCategory(&GameScript::StartGameCategoryScript4); }
// The end-of-game menu uses the same entries as the category page, so a change to one of them
// affects both.
void CategoriesPanelScript::endGameCat2Press() { startCategory(&GameScript::StartGameCategoryScript2); }
void CategoriesPanelScript::endGameCat3Press() { startCategory(&GameScript::StartGameCategoryScript3); }
void CategoriesPanelScript::endGameCat4Press() { startCategory(&GameScript::StartGameCategoryScript4); }

void registerCategoriesPanelScript() {
  eng::TypeBuilder<CategoriesPanelScript>("CategoriesPanelScript")
      .field<&CategoriesPanelScript::category1>("category1")
      .field<&CategoriesPanelScript::category2>("category2")
      .field<&CategoriesPanelScript::category3>("category3")
      .field<&CategoriesPanelScript::category4>("category4")
      .field<&CategoriesPanelScript::pageIndex>("pageIndex")
      .field<&CategoriesPanelScript::indexPage1>("indexPage1")
      .field<&CategoriesPanelScript::indexPage2>("indexPage2")
      .field<&CategoriesPanelScript::indexPage3>("indexPage3")
      .field<&CategoriesPanelScript::gs>("gs")
      .field<&CategoriesPanelScript::ba>("ba")
      .field<&CategoriesPanelScript::scrollView>("scrollView")
      .field<&CategoriesPanelScript::gameOverScreens>("gameOverScreens")
      .field<&CategoriesPanelScript::previousArrow>("previousArrow")
      .field<&CategoriesPanelScript::nextArrow>("nextArrow")
      .field<&CategoriesPanelScript::indicatorGroup>("indicatorGroup")
      .handler<&CategoriesPanelScript::category2Press>("category2Press")
      .handler<&CategoriesPanelScript::category3Press>("category3Press")
      .handler<&CategoriesPanelScript::category4Press>("category4Press")
      .handler<&CategoriesPanelScript::endGameCat2Press>("endGameCat2Press")
      .handler<&CategoriesPanelScript::endGameCat3Press>("endGameCat3Press")
      .handler<&CategoriesPanelScript::endGameCat4Press>("endGameCat4Press")
      .handler<&CategoriesPanelScript::showPreviousPage>("showPreviousPage")
      .handler<&CategoriesPanelScript::showNextPage>("showNextPage");
}
