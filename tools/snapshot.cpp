// clinko snapshot: the app's real start-up run natively, as a phone of the
// given language and viewport would run it, and what its first frames draw
// (the render ops, frame by frame) and the alerts it asks for, as JSON on
// stdout. The web build turns that into the first screen of index.html
// (tools/snapshot.mjs), so that a phone paints it before the wasm arrives.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "Scripts/register.h"
#include "platform/native/harness.h"
#include "tools/commands.h"

namespace {

const char* kUsage = "usage: clinko snapshot [--lang en|fr] [--viewport WxH] [--frames N] [--data DIR] [--answered]\n";

// The canvas the page gives the engine for a portrait viewport of w × h CSS
// pixels (web/js/stage.js: the shorter side at 360 units, the 360 × 640
// layout held whole).
eng::Vec2 canvasFor(double w, double h) {
  double scale = std::fmin(std::fmin(w, h) / 360, std::fmax(w, h) / 640);
  return {float(w / scale), float(h / scale)};
}

eng::HarnessOptions optionsFor(const std::string& lang, double vw, double vh, const std::string& data) {
  eng::HarnessOptions o;
  o.dataRoot = data;
  o.language = lang == "fr" ? "fr-FR" : "en-US";
  o.portrait = canvasFor(vw, vh);
  return o;
}

// The start-up with this preference store (none: a first visit): its drawn
// frames, each as the page's present() receives it, and its alerts; or the
// loader's message in "error".
nlohmann::json startUp(eng::HarnessOptions o, int frames, const std::string& prefs) {
  // The engine reads the store as it is made: from a file of its own.
  std::filesystem::path file;
  if (!prefs.empty()) {
    file = std::filesystem::temp_directory_path() / ("clinko-snapshot-prefs-" + std::to_string(::getpid()));
    if (!eng::NativeBackend::writeAtomically(file, prefs)) return {{"error", "cannot write " + file.string()}};
    o.prefsFile = file;
  }
  struct Gone {
    std::filesystem::path f;
    ~Gone() {
      std::error_code ec;
      if (!f.empty()) std::filesystem::remove(f, ec);
    }
  } gone{file};
  eng::Harness h(o);
  nlohmann::json out;
  std::string error = h.load();
  if (!error.empty()) {
    out["error"] = error;
    return out;
  }
  out["frames"] = nlohmann::json::array();
  for (int i = 0; i < frames; i++) {
    int before = h.backend.presents;
    h.frames(1);
    if (h.backend.presents != before) out["frames"].push_back(h.backend.lastOps);
  }
  out["alerts"] = nlohmann::json::array();
  for (auto& [title, message] : h.backend.alerts) out["alerts"].push_back({title, message});
  return out;
}

// The preference store a first visit leaves once the player answered the
// privacy notice with `button`; "" when the tap found nothing.
std::string storeAfter(const eng::HarnessOptions& o, const char* button) {
  eng::Harness h(o);
  if (!h.load().empty()) return "";
  h.frames(3);
  if (!h.tap(button)) return "";
  h.frames(2);
  return h.backend.memoryPrefs;
}

}  // namespace

// With --answered, the start of a player who has answered the privacy
// notice (either way): "prefs" lists the stores that start draws the same
// with, which the page compares with its own.
int cmdSnapshot(int argc, char** argv) {
  std::string lang = "en", data;
  double vw = 390, vh = 844;
  int frames = 2;
  bool answered = false;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--answered") {
      answered = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "snapshot: %s", kUsage);
      return 2;
    }
    std::string v = argv[++i];
    if (a == "--lang" && (v == "en" || v == "fr")) {
      lang = v;
    } else if (a == "--viewport" && std::sscanf(v.c_str(), "%lfx%lf", &vw, &vh) == 2 && vw >= 100 && vh >= vw &&
               vh <= 10000) {
    } else if (a == "--frames" && std::atoi(v.c_str()) >= 1 && std::atoi(v.c_str()) <= 60) {
      frames = std::atoi(v.c_str());
    } else if (a == "--data") {
      data = v;
    } else {
      std::fprintf(stderr, "snapshot: bad option %s %s\n%s", a.c_str(), v.c_str(), kUsage);
      return 2;
    }
  }

  registerGameTypes();
  eng::HarnessOptions o = optionsFor(lang, vw, vh, data);
  nlohmann::json out;
  nlohmann::json stores = nlohmann::json::array();
  if (answered) {
    for (const char* button : {"AcceptButton", "RefuseButton"}) {
      std::string store = storeAfter(o, button);
      if (store.empty()) {
        std::fprintf(stderr, "snapshot: no preference store after a tap on %s\n", button);
        return 1;
      }
      nlohmann::json shot = startUp(o, frames, store);
      if (out.is_null()) out = shot;
      // Only the stores whose start draws the same as the first.
      if (shot == out) stores.push_back(store);
    }
  } else {
    out = startUp(o, frames, "");
  }
  if (out.contains("error")) {
    std::fprintf(stderr, "snapshot: the start-up failed: %s\n", out["error"].get<std::string>().c_str());
    return 1;
  }
  out["lang"] = lang;
  out["viewport"] = {vw, vh};
  out["canvas"] = {o.portrait.x, o.portrait.y};
  if (answered) out["prefs"] = stores;
  std::printf("%s\n", out.dump().c_str());
  return 0;
}
