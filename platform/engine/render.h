// Turns the scene into drawing ops for the page: each frame it compares what
// every active object looks like with what it looked like at the last frame
// and reports only the differences. An idle frame reports nothing.
//
// Ops (a JSON array, one object each):
//   {"op":"add","id":N,"parent":P,"name":"..."}     a new element
//   {"op":"del","id":N}                             element and its subtree go
//   {"op":"order","id":P,"kids":[...]}              child order of P
//   {"op":"set","id":N, <changed properties>}       see Node below
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "scene.h"

namespace eng {

struct Node {
  std::uint32_t parent = 0;
  std::string name;
  // Box, relative to the parent's box, and its transform about the pivot.
  float x = 0, y = 0, w = 0, h = 0, px = 0.5f, py = 0.5f, rot = 0, sx = 1, sy = 1;
  float av = 0;  // degrees per second the picture turns by (the page draws the turn between frames)
  float alpha = 1;
  bool clip = false;
  // Picture.
  std::string bg;      // CSS colour or ""
  std::string sprite;  // picture name or ""
  std::string fit;
  float radius = 0;
  // Text.
  bool hasText = false;
  std::string spans;  // JSON array of [text, size]
  float fontSize = 0;
  std::string color, align, valign, role;
  bool bold = false, fitText = false;
  // Control.
  std::string control;  // "", "button", "input"
  std::string label;
  bool blocks = true;
  std::vector<std::uint32_t> kids;

  // What the diff keeps to skip work on unchanged objects: the drawn
  // components (found again only when the object gains one; a new element
  // keeps them), the sources of the built strings, and the last diff that
  // saw the element.
  struct Found {
    std::size_t components = SIZE_MAX;
    std::uint32_t body = 0, group = 0, image = 0, text = 0, selectable = 0;
    bool scroll = false, input = false;
  } found;
  Color bgOf, colorOf;
  std::string bgCss, colorCss;
  bool bgCssValid = false, colorCssValid = false;
  std::string spansOf;
  bool spansRich = false, spansValid = false;
  std::uint64_t pass = 0;
};

class Renderer {
 public:
  // Ops since the last call; "" when nothing changed.
  std::string diff(const Scene& s, float physicsBlend);
  void reset() {
    last_.clear();
    frames_ = 0;
    allSent_ = false;
  }
  std::size_t elementCount() const { return last_.size(); }

 private:
  struct Item {
    const GameObject* o;
    std::uint32_t parent;
    Vec2 parentSize;
    bool hidden;  // under a group at alpha 0
  };
  // Elements under a fully transparent group are not needed to draw the
  // frame: the first two frames leave out those never sent, and each later
  // one sends at most this many of them, so that a large scene reaches the
  // page over a few short frames instead of one long one. A group that
  // shows gets all of its elements at once.
  static constexpr int kHiddenPerFrame = 16;
  // The first frame draws at most this many elements below the top level,
  // in tree order, and the next frame the rest of what shows: the first
  // screen comes in two halves rather than in one long frame.
  static constexpr int kFirstFrameShown = 16;
  // Once every element has been sent and the tree has not changed since,
  // no child can be new: the diff skips looking.
  bool allSent_ = false;
  std::uint64_t sentVersion_ = 0;
  std::uint64_t frames_ = 0;
  std::unordered_map<std::uint32_t, Node> last_;
  std::uint64_t pass_ = 0;
  // Reused between calls, so that an idle frame allocates nothing.
  std::vector<Item> stack_;
  std::vector<std::uint32_t> kids_, rootKids_;
  std::string props_;
};

std::string cssColor(const Color& c);

}  // namespace eng
