// The web app: the page's backend, the engine and the game meet here. main
// makes the backend and returns; the page calls clk_start_step in tasks of
// their own, one step of the app's start (eng::Startup) each, so that a slow
// phone is never kept busy long, and from then on drives everything through
// the other clk_* entry points (frames when the engine asks for them, input
// from the browser's own event handlers).
//
// Sections: the start (begin, clk_start_step), then the page's calls
// (content, frames, pointer, resize, visibility, frame rate).
#include <emscripten.h>

#include <memory>
#include <string>

#include "Scripts/CellScript.h"
#include "Scripts/ReturnJSON.h"
#include "Scripts/Screens.h"
#include "Scripts/register.h"
#include "platform/engine/engine.h"
#include "platform/engine/startup.h"
#include "platform/web/web_backend.h"

namespace {

// The backend and the engine live as long as the page: never destroyed, so
// the wasm carries no code to take them down.
eng::WebBackend* g_backend = nullptr;
eng::Engine* g_engine = nullptr;
std::unique_ptr<eng::Startup> g_start;
bool g_running = false;
std::string g_sceneName;  // of the scene being started
bool g_failed = false;    // the page shows why the game cannot start

// Scene names chosen on the address bar are plain words.
bool plainName(const std::string& n) {
  if (n.empty() || n.size() > 64) return false;
  for (char c : n)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  return true;
}

void fitCanvas() { g_engine->setCanvasSize(g_backend->canvasSize()); }

// The engine, the game's types and the scene text: the first step.
bool begin() {
  g_engine = new eng::Engine(*g_backend, g_backend->randomSeed());
  registerGameTypes();

  std::string name = g_backend->queryParam("scene");
  if (name.empty()) name = "scene";
  if (!plainName(name)) {
    g_backend->showFatal("The scene name \"" + name + "\" is not valid.");
    return false;
  }
  auto text = g_backend->loadText(name);
  if (!text) {
    g_backend->showFatal("The scene \"" + name + "\" is missing.");
    return false;
  }
  g_start = std::make_unique<eng::Startup>(*g_engine, std::move(*text), fitCanvas);
  g_sceneName = name;
  return true;
}

}  // namespace

int main() {
  g_backend = new eng::WebBackend();
  g_backend->startSteps();
  return 0;
}

extern "C" {

// One step of the start; 1 while more are left.
EMSCRIPTEN_KEEPALIVE int clk_start_step() {
  if (g_running || g_failed) return 0;
  if (!g_engine) {
    g_failed = !begin();
    return g_failed ? 0 : 1;
  }
  if (g_start) {
    if (g_start->step()) return 1;
    const std::string& error = g_start->error();
    if (!error.empty()) {
      g_backend->log("scene " + g_sceneName + ": " + error);
      g_backend->showFatal("The scene could not be loaded: " + error);
      g_failed = true;
      return 0;
    }
    g_start.reset();
    return 1;  // the scene's first frame was a long step: the game starts in the next
  }
  g_running = true;
  g_backend->started();
  return 0;
}

// Reads a deck of the device's language, once the page has it, in a task of
// its own: a game's start then only takes it.
EMSCRIPTEN_KEEPALIVE void clk_prepare_content(int category) {
  if (g_running) ReturnJSON::Prepare(category);
}

EMSCRIPTEN_KEEPALIVE void clk_frame(double seconds) {
  if (g_running) g_engine->frame(float(seconds));
}

// When the engine next needs a frame: 0 at once, else milliseconds from the
// last frame, or -1 when only a call from the page can change anything.
EMSCRIPTEN_KEEPALIVE double clk_next_frame() {
  if (!g_running) return -1;
  eng::Engine::NextFrame next = g_engine->nextFrame();
  if (next.when == eng::Engine::NextFrame::Now) return 0;
  if (next.when == eng::Engine::NextFrame::At) return double(next.seconds) * 1000;
  return -1;
}

// Something the engine reads from the page may have changed (an alert
// closed, the keyboard's text, the screen turned).
EMSCRIPTEN_KEEPALIVE void clk_wake() {
  if (g_running) g_engine->wake();
}

// kind: 0 down, 1 move, 2 up, 3 cancel; coordinates in canvas units.
EMSCRIPTEN_KEEPALIVE void clk_pointer(int kind, float x, float y) {
  if (!g_running) return;
  eng::Vec2 p{x, y};
  switch (kind) {
    case 0: g_engine->pointerDown(p); break;
    case 1: g_engine->pointerMove(p); break;
    case 2: g_engine->pointerUp(p); break;
    default: g_engine->pointerCancel(); break;
  }
}

EMSCRIPTEN_KEEPALIVE void clk_resize(float w, float h) {
  if (g_running) g_engine->setCanvasSize({w, h});
}

EMSCRIPTEN_KEEPALIVE void clk_visibility(int shown) {
  if (g_running) g_engine->services().social.notifyShown(shown != 0);
}

// The browser's Back: 1 when the game went back a screen (or asked before
// leaving a game), 0 on the start screen, where the browser leaves.
EMSCRIPTEN_KEEPALIVE int clk_back() { return g_running && Screens::Back() ? 1 : 0; }

// Enter on the on-screen keyboard: 1 when the roster took it to the next row.
EMSCRIPTEN_KEEPALIVE int clk_enter() { return g_running && CellScript::Enter() ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE int clk_target_fps() {
  int fps = g_engine ? g_engine->time().targetFrameRate : 60;
  return fps > 0 ? fps : 60;
}

}  // extern "C"
