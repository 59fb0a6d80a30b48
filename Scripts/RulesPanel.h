// The rules-in-force drawer of the game screen: a labelled control opens and
// closes it; it lists the running two-part rules with the cards left until
// their stop card, and the own rules of this game, each with "Done".
#pragma once

#include <string>
#include <vector>

#include "platform/engine/scene.h"

class GameScript;
namespace eng {
class Text;
class PanelGroup;
}  // namespace eng

class RulesInForcePanel : public eng::Component {
 public:
  eng::Ref<GameScript> game;
  eng::Ref<eng::PanelGroup> drawer;
  eng::ObjectRef list;         // the rows' container
  eng::ObjectRef rowTemplate;  // one row: RuleRowText, RuleRowStatus and DoneButton
  eng::Ref<eng::Text> emptyText, toggleLabel;
  // Siblings of the drawer that make room while it is open (the card's
  // text, the bottle): a stretched one gives up its left part, a fixed one
  // moves to the middle of what is left.
  std::vector<eng::ObjectRef> beside;
  float gap = 12;

  void start() override;
  void update() override;

  // ---- handlers ----
  void Toggle();
  void Close();
  void DoneRule();  // the own rule that the pressed Done button names

  bool open() const;

  // The drawer's entries as it lists them now.
  struct Row {
    std::string text, status;
    int own = -1;  // index among the own rules, or -1 for a two-part rule
    bool operator==(const Row&) const = default;
  };
  std::vector<Row> rows() const;

 private:
  std::string untilStop(int cardsLeft) const;
  void rebuild(const std::vector<Row>& rows);

  void makeRoom();
  void giveBackRoom();

  struct Saved {
    eng::ObjectRef object;
    eng::Vec2 pos, size;
  };
  std::vector<Saved> saved_;           // the places `beside` had before the drawer opened
  std::vector<eng::ObjectRef> shown_;  // the rows on screen
  std::string shownKey_;               // what they show, to rebuild only on a change
  std::string labelShown_;
  // Texts looked up once: the list is read on every frame.
  std::string tButton_, tNext_, tIn_, tOwnDrawn_, tOwnWaiting_, tNone_, tDone_, tDoneLabel_;
};

void registerRulesInForcePanel();
