// The engine's widgets: components that the renderer draws and the input
// system talks to. Game components find them on scene objects like any
// other component.
//
// Contents: click bindings, the alignment and fit enums, Text, Image,
// Selectable, Button, InputField, PanelGroup, ScrollView, the two layouts.
#pragma once

#include <string>
#include <vector>

#include "scene.h"

namespace eng {

// A click binding: a handler, by name, of a component.
struct Binding {
  std::uint32_t component = 0;
  std::string handler;
};
void invoke(const Binding& b);  // does nothing when the component is gone

// Placement of a text in its box and of a picture over its box. Scene files
// name them ("center", "cover"); an unknown name fails the load.
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };
enum class ImageFit { Contain, Cover, Stretch };
// Their names, as scene files and the render ops write them.
const char* nameOf(HAlign a);
const char* nameOf(VAlign a);
const char* nameOf(ImageFit f);

class Text : public Component {
 public:
  std::string text;
  float fontSize = 16;
  Color color{1, 1, 1, 1};
  HAlign align = HAlign::Center;
  VAlign valign = VAlign::Middle;
  bool bold = false;
  bool richText = false;  // only then are <size=N> tags drawn as sizes
  bool fit = false;       // shrink the font until the text fits the box
  bool enabled = true;    // drawn at all
  bool raycast = false;
  std::string role;  // accessibility role on the page, e.g. "status"

  struct Span {
    std::string text;
    float size = 0;  // 0: the label's own size
  };
  // The spans to draw: one plain span, or the runs of a rich text.
  std::vector<Span> spans() const;
};

class Image : public Component {
 public:
  Color color{1, 1, 1, 1};
  std::string sprite;  // picture name in data/pictures, without extension
  ImageFit fit = ImageFit::Contain;
  float radius = 0;  // rounded corners, in canvas units
  bool raycast = true;
  bool enabled = true;
};

// A control that the input system can select and click.
class Selectable : public Component {
 public:
  bool interactable = true;
  std::string label;  // accessible name when it shows no text of its own
  virtual void click() {}
};

class Button : public Selectable {
 public:
  std::vector<Binding> onClick;
  void addListener(const Component& target, const std::string& handler);
  void click() override;
};

// A text field. Its text is drawn by `textComponent` and `placeholder` shows
// while it is empty. A press opens the on-screen keyboard with the text and
// copies what is typed back, frame by frame; a subclass may replace onPress.
class InputField : public Selectable {
 public:
  std::string text;
  Ref<Text> textComponent;
  Ref<Text> placeholder;
  int maxLength = 120;

  void click() override { onPress(); }
  virtual void onPress();
  void update() override;

 private:
  int keyboard_ = 0;      // the keyboard this field is being edited with
  std::string followed_;  // the text it last took from that keyboard
};

// Fades and blocks a whole subtree. Alphas of nested groups multiply; a group
// that does not block input lets taps through for all of its subtree, and one
// that blocks catches taps over its own area even when fully transparent.
class PanelGroup : public Component {
 public:
  float alpha = 1;
  bool blocksInput = true;
};

// Scrolls its `content` child inside its own rectangle, which clips it.
// Normalised vertical position: 1 shows the top, 0 the bottom.
class ScrollView : public Component {
 public:
  ObjectRef content;
  bool vertical = true;
  bool horizontal = false;
  bool paging = false;  // horizontal pages, each as wide as the view

  float verticalNormalizedPosition() const;
  void setVerticalNormalizedPosition(float v);
  // Paging: a page is as wide as the view, or as a page of the content where
  // several fit in the view; the page count is the number of stops.
  int currentPage() const;
  void setPage(int page);
  int pageCount() const;
  float pageWidth() const;

  // Input system side.
  void dragBy(Vec2 delta);
  void endDrag(float velocityX);
  void update() override;
};

// Stacks the active children from the top and sizes itself to them.
class VerticalLayout : public Component {
 public:
  float spacing = 8;
  float paddingTop = 0, paddingBottom = 0;
  void layout();
  void update() override { layout(); }
};

// Lays the active children side by side, each as wide as this object's
// parent, or, where the parent holds several of at least minPageWidth,
// that many to its width.
class PageLayout : public Component {
 public:
  float minPageWidth = 0;  // 0: one page to the parent's width
  void layout();
  float pageWidth() const { return pageWidth_; }  // as last laid out
  void update() override { layout(); }

 private:
  float pageWidth_ = 0;
};

}  // namespace eng
