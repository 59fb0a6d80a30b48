// The web backend: each call goes to a function of the page's bridge by
// name. Sections: calling the page, the engine's interface, the page side.
#include "web_backend.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>

// Each function below forwards to the page's bridge (Module.bridge). Strings
// go to JavaScript as UTF-8 pointers; strings coming back are copied into
// memory taken with malloc, which the C++ side frees. Null stands for "none".

// clang-format off
// The browser's own encoder: a content file is over 100 KB, which the
// runtime's character-by-character copy takes tens of milliseconds over on a
// slow phone.
EM_JS(char*, clinko_js_string, (const char* what, const char* arg), {
  var t = Module['bridge'][UTF8ToString(what)](UTF8ToString(arg));
  if (typeof t !== 'string') return 0;
  var bytes = new TextEncoder().encode(t);
  var p = _malloc(bytes.length + 1);
  if (!p) return 0;
  HEAPU8.set(bytes, p);
  HEAPU8[p + bytes.length] = 0;
  return p;
});

EM_JS(int, clinko_js_call, (const char* what, const char* a, const char* b), {
  var r = Module['bridge'][UTF8ToString(what)](UTF8ToString(a), UTF8ToString(b));
  return r === true ? 1 : (r | 0);
});

EM_JS(int, clinko_js_call_int, (const char* what, int arg), {
  var r = Module['bridge'][UTF8ToString(what)](arg);
  return r === true ? 1 : (r | 0);
});

EM_JS(double, clinko_js_canvas, (int axis), {
  return Module['bridge'].canvasSize()[axis];
});
// clang-format on

namespace eng {

namespace {

std::optional<std::string> jsString(const char* what, const std::string& arg = "") {
  char* p = clinko_js_string(what, arg.c_str());
  if (!p) return std::nullopt;
  std::string s(p);
  std::free(p);
  return s;
}

int jsCall(const char* what, const std::string& a = "", const std::string& b = "") {
  return clinko_js_call(what, a.c_str(), b.c_str());
}

int jsCall(const char* what, int arg) { return clinko_js_call_int(what, arg); }

}  // namespace

std::optional<std::string> WebBackend::loadText(const std::string& name) { return jsString("loadText", name); }
bool WebBackend::textComing(const std::string& name) { return jsCall("textComing", name) != 0; }
std::string WebBackend::languageTag() { return jsString("languageTag").value_or("en"); }
std::string WebBackend::deviceModel() { return jsString("deviceModel").value_or(""); }

// The bridge numbers the sides as the Orientation enumeration does.
Orientation WebBackend::orientation() {
  switch (jsCall("orientation", 0)) {
    case 1: return Orientation::LandscapeLeft;
    case 2: return Orientation::LandscapeRight;
    default: return Orientation::Portrait;
  }
}

void WebBackend::requestOrientation(Orientation o) { jsCall("requestOrientation", int(o)); }

Reachability WebBackend::reachability() {
  return jsCall("online", 0) ? Reachability::ViaLocalArea : Reachability::NotReachable;
}

void WebBackend::openUrl(const std::string& url) { jsCall("openUrl", url); }
std::string WebBackend::appAddress() { return jsString("appAddress").value_or(""); }
void WebBackend::showAlert(const std::string& title, const std::string& message) {
  jsCall("showAlert", title, message);
}
void WebBackend::vibrate(int ms) { jsCall("vibrate", ms); }
bool WebBackend::canSpeak(const std::string& lang) { return jsCall("canSpeak", lang) != 0; }
void WebBackend::speak(const std::string& text, const std::string& lang) { jsCall("speak", text, lang); }
void WebBackend::setKeepAwake(bool on) { jsCall("setKeepAwake", on ? 1 : 0); }

void WebBackend::keyboardOpen(const std::string& t) { jsCall("keyboardOpen", t); }
std::string WebBackend::keyboardText() { return jsString("keyboardText").value_or(""); }
void WebBackend::keyboardSetText(const std::string& t) { jsCall("keyboardSetText", t); }
bool WebBackend::keyboardVisible() { return jsCall("keyboardVisible", 0) != 0; }
void WebBackend::keyboardClose(const std::string& focusNext) { jsCall("keyboardClose", focusNext); }

void WebBackend::log(const std::string& line) { jsCall("log", line); }

std::optional<std::string> WebBackend::prefsLoad() { return jsString("prefsLoad"); }
bool WebBackend::prefsSave(const std::string& t) { return jsCall("prefsSave", t) != 0; }
void WebBackend::prefsSetAside() { jsCall("prefsSetAside"); }

std::optional<std::string> WebBackend::sessionLoad() { return jsString("sessionLoad"); }
void WebBackend::sessionSave(const std::string& t) { jsCall("sessionSave", t); }
void WebBackend::screenShown(const std::string& name) { jsCall("screenShown", name); }
bool WebBackend::reducedMotion() { return jsCall("reducedMotion", 0) != 0; }
bool WebBackend::alertOpen() { return jsCall("alertOpen", 0) != 0; }

void WebBackend::present(const std::string& ops) { jsCall("present", ops); }

std::string WebBackend::queryParam(const std::string& name) { return jsString("queryParam", name).value_or(""); }
Vec2 WebBackend::canvasSize() { return {float(clinko_js_canvas(0)), float(clinko_js_canvas(1))}; }
std::uint32_t WebBackend::randomSeed() { return std::uint32_t(jsCall("randomSeed", 0)); }
void WebBackend::showFatal(const std::string& message) { jsCall("showFatal", message); }
void WebBackend::startSteps() { jsCall("startSteps", 0); }
void WebBackend::started() { jsCall("started", 0); }

}  // namespace eng
