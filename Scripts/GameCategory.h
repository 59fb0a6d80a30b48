// One category's deck: four lists of card texts. A list missing from the
// content file stays absent (no value), which is not the same as empty.
// The texts are as shown: each entry's tag group is cut off at load and kept
// in `tags`, parallel to its list.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Scripts/CardTags.h"

class GameCategory {
 public:
  using List = std::optional<std::vector<std::string>>;

  List Spin_the_Bottle;
  List Never_Have_I_Ever;
  List Rule;  // rule at an even index, its end text at the next odd one
  List Action;

  struct Tags {
    std::vector<CardTags> Spin_the_Bottle, Never_Have_I_Ever, Rule, Action;
    bool operator==(const Tags&) const = default;
  };
  Tags tags;

  // The tags of entry `index` of the list a card type draws from (1 bottle,
  // 2 never, 3 rule, 4 and up action); none past the end.
  CardTags tagsOf(int code, int index) const {
    const std::vector<CardTags>& t = code == 1   ? tags.Spin_the_Bottle
                                     : code == 2 ? tags.Never_Have_I_Ever
                                     : code == 3 ? tags.Rule
                                                 : tags.Action;
    return index >= 0 && std::size_t(index) < t.size() ? t[std::size_t(index)] : CardTags{};
  }

  bool operator==(const GameCategory&) const = default;
};
