// The engine: one scene, the frame loop, time, delayed steps, input, physics,
// the device and the outside services. There is one running engine at a
// time; components reach it through the free functions below.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend.h"
#include "scene.h"
#include "services.h"

namespace eng {

class Renderer;
class Input;
struct SceneBuild;

struct Time {
  float timeScale = 1;
  float deltaTime = 0;  // scaled seconds of the current frame
  float unscaledDeltaTime = 0;
  double time = 0;  // scaled seconds since start
  double realTime = 0;
  std::uint64_t frameCount = 0;
  int targetFrameRate = 60;
};

// Delayed steps. Each belongs to a component and is dropped if that
// component dies. Waits count scaled game time: a pause stretches them.
struct StepRef {
  std::uint64_t id = 0;
};

class Scheduler {
 public:
  StepRef after(const Component& owner, float seconds, std::function<void()> fn);
  StepRef when(const Component& owner, std::function<bool()> condition, std::function<void()> fn);
  void cancel(StepRef s);
  bool pending(StepRef s) const;
  void advance(float scaledDelta);
  void clear() {
    steps_.clear();
    running_.clear();
  }  // drops every step (the scene was replaced)
  std::size_t count() const { return steps_.size(); }

 private:
  struct Step {
    std::uint64_t id;
    std::uint32_t owner;
    float remaining;
    std::function<bool()> condition;
    std::function<void()> fn;
  };
  std::vector<Step> steps_;
  std::vector<std::uint64_t> running_;  // due this frame, not run yet
  std::uint64_t next_ = 1;
};

// Names of system languages; French is 14 in this list.
enum class SystemLanguage {
  Afrikaans,
  Arabic,
  Basque,
  Belarusian,
  Bulgarian,
  Catalan,
  Chinese,
  Czech,
  Danish,
  Dutch,
  English,
  Estonian,
  Faroese,
  Finnish,
  French,
  German,
  Greek,
  Hebrew,
  Hungarian,
  Icelandic,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Latvian,
  Lithuanian,
  Norwegian,
  Polish,
  Portuguese,
  Romanian,
  Russian,
  SerboCroatian,
  Slovak,
  Slovenian,
  Spanish,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
  ChineseSimplified,
  ChineseTraditional,
  Unknown
};
const char* languageName(SystemLanguage l);
SystemLanguage languageFromTag(const std::string& tag);

// Device services on top of the backend.
class Device {
 public:
  explicit Device(Backend& b) : b_(b) {}
  SystemLanguage language() const;
  bool isFrench() const { return language() == SystemLanguage::French; }
  std::string model() const { return b_.deviceModel(); }
  Orientation orientation() const { return b_.orientation(); }
  void setOrientation(Orientation o);
  Reachability reachability() const { return b_.reachability(); }
  void openUrl(const std::string& url) { b_.openUrl(url); }
  std::string appAddress() const { return b_.appAddress(); }
  void alert(const std::string& title, const std::string& message) { b_.showAlert(title, message); }
  void vibrate(int ms) { b_.vibrate(ms); }
  void keepAwake(bool on) { b_.setKeepAwake(on); }
  std::optional<std::string> loadText(const std::string& name) { return b_.loadText(name); }

  // On-screen keyboard. open returns a handle; an older keyboard keeps the
  // text it had when another one was opened, and no longer follows typing.
  int keyboardOpen(const std::string& text);
  std::string keyboardText(int handle) const;
  void keyboardSetText(int handle, const std::string& text);
  bool keyboardVisible() const { return b_.keyboardVisible(); }
  bool keyboardIsCurrent(int handle) const { return handle != 0 && handle == keyboard_; }

 private:
  Backend& b_;
  int keyboard_ = 0;
  std::map<int, std::string> closed_;  // text of each superseded keyboard
};

// String keys to integers, saved whole after every write.
class Prefs {
 public:
  explicit Prefs(Backend& b);
  int getInt(const std::string& key, int fallback) const;
  void setInt(const std::string& key, int value);
  bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
  bool persistent() const { return persistent_; }
  static std::string serialise(const std::map<std::string, int>& values);
  // Returns false when the text is not a store written by serialise.
  static bool parse(const std::string& text, std::map<std::string, int>& out);

 private:
  Backend& b_;
  std::map<std::string, int> values_;
  bool persistent_ = true;
};

class Engine {
 public:
  explicit Engine(Backend& backend, std::uint32_t seed = 0);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& current();

  // Builds the scene from scene-file text. On failure returns the message and
  // leaves the scene empty; on success runs every awake hook.
  std::string loadScene(const std::string& json);
  // The same in steps, for a page that must never stay busy long: after
  // beginScene, each loadStep does one part (the file's outline, one
  // top-level object, the references, the awake hooks) and returns false
  // once there is nothing left; loadError then holds the message or "".
  void beginScene(std::string json);
  bool loadStep();
  const std::string& loadError() const;

  // One frame of `seconds` of real time: start hooks, physics, update hooks,
  // delayed steps, layout, end-of-frame destruction, then the drawn changes.
  void frame(float seconds);

  // Pointer input in canvas coordinates. A click goes out on release, never in
  // the frame of its press: if no frame ran since the press, one runs first.
  void pointerDown(Vec2 p);
  void pointerMove(Vec2 p);
  void pointerUp(Vec2 p);
  void pointerCancel();
  GameObject* selected() const;       // the event system's current selection
  GameObject* hitTest(Vec2 p) const;  // topmost object that takes a tap there

  void setCanvasSize(Vec2 size);
  void log(const std::string& line);
  const std::vector<std::string>& logLines() const { return log_; }
  void clearLog() { log_.clear(); }

  int random(int min, int max);  // uniform over min .. max-1
  void seed(std::uint32_t s);

  Scene& scene() { return *scene_; }
  Time& time() { return time_; }
  Scheduler& scheduler() { return scheduler_; }
  Device& device() { return device_; }
  Prefs& prefs() { return prefs_; }
  Services& services() { return services_; }
  Backend& backend() { return backend_; }
  Renderer& renderer() { return *renderer_; }
  void setPhysicsInterpolation(bool on) { interpolate_ = on; }
  // Headless runs that never look at the drawing can skip it.
  void setRendering(bool on) { render_ = on; }

 private:
  Backend& backend_;
  std::unique_ptr<Scene> scene_;
  Time time_;
  Scheduler scheduler_;
  Device device_;
  Prefs prefs_;
  Services services_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<Input> input_;
  struct SceneBuildDeleter {
    void operator()(SceneBuild* b) const;
  };
  std::unique_ptr<SceneBuild, SceneBuildDeleter> build_;
  std::vector<std::string> log_;
  std::uint32_t rng_[4];
  float physicsAccumulator_ = 0;
  bool interpolate_ = true;
  bool render_ = true;
  std::uint64_t pressFrame_ = 0;
  // Active bodies, found again when the tree changes or a scene is loaded.
  std::vector<std::uint32_t> bodies_;
  std::uint64_t bodiesVersion_ = 0;
  bool bodiesValid_ = false;
  void physicsStep(float dt);
  void resetInput();
  Engine* previous_ = nullptr;
};

// Shortcuts for components.
inline Engine& engine() { return Engine::current(); }
inline Time& time() { return Engine::current().time(); }
inline Device& device() { return Engine::current().device(); }
inline Prefs& prefs() { return Engine::current().prefs(); }
inline Services& services() { return Engine::current().services(); }
inline void log(const std::string& line) { Engine::current().log(line); }
inline int random(int min, int max) { return Engine::current().random(min, max); }
inline StepRef after(const Component& owner, float seconds, std::function<void()> fn) {
  return Engine::current().scheduler().after(owner, seconds, std::move(fn));
}
inline StepRef when(const Component& owner, std::function<bool()> c, std::function<void()> fn) {
  return Engine::current().scheduler().when(owner, std::move(c), std::move(fn));
}

}  // namespace eng
