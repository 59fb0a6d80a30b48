// Turns the scene into drawing ops for the page: each frame it compares what
// every active object looks like with what it looked like at the last frame
// and reports only the differences. An idle frame reports nothing.
//
// Ops (a JSON array, one object each):
//   {"op":"add","id":N,"parent":P,"name":"..."}     a new element
//   {"op":"del","id":N}                             element and its subtree go
//   {"op":"order","id":P,"kids":[...]}              child order of P
//   {"op":"set","id":N, <changed properties>}       of these:
//     box      x y w h (in the parent's box), px py (pivot), rot sx sy, av (degrees
//              per second the page turns it by between frames), alpha, clip
//     picture  bg (CSS colour), sprite, fit, radius
//     text     hasText, spans ([[text, size]...]), fs, color, align, valign,
//              bold, fitText
//     aria     role, control ("", "button", "input"), label, disabled
//     name     name
// These names are the table of web/js/names.js (RENDER_OPS, RENDER_PROPS),
// which the page draws by; engine_render_names_test.cpp fails when the
// renderer sends another name or leaves one out.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "scene.h"

namespace eng {

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Ops since the last call; "" when nothing changed. physicsBlend places a
  // turning body between its last two physics steps; timeScale is the
  // engine's, which the angular velocity sent to the page is scaled by.
  std::string diff(const Scene& s, float physicsBlend, float timeScale);
  void reset();                      // the page starts over (a new scene)
  std::size_t elementCount() const;  // elements the page has, the root included
  // Elements wait for a later frame's budget: another diff would send them.
  bool pending() const;

 private:
  struct State;  // what was sent, per element (render.cpp)
  std::unique_ptr<State> st_;
};

std::string cssColor(const Color& c);

}  // namespace eng
