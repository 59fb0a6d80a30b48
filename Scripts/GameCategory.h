// One category's deck: four lists of card texts. A list missing from the
// content file stays absent (no value), which is not the same as empty.
#pragma once

#include <optional>
#include <string>
#include <vector>

class GameCategory {
 public:
  using List = std::optional<std::vector<std::string>>;

  List Spin_the_Bottle;
  List Never_Have_I_Ever;
  List Rule;  // rule at an even index, its end text at the next odd one
  List Action;

  bool operator==(const GameCategory&) const = default;
};
