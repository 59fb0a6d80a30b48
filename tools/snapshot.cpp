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

const char* kUsage = "usage: clinko snapshot [--lang en|fr] [--viewport WxH] [--frames N] [--data DIR]\n";

// The canvas the page gives the engine for a portrait viewport of w × h CSS
// pixels (web/js/stage.js: the shorter side at 360 units, the 360 × 640
// layout held whole).
eng::Vec2 canvasFor(double w, double h) {
  double scale = std::fmin(std::fmin(w, h) / 360, std::fmax(w, h) / 640);
  return {float(w / scale), float(h / scale)};
}

}  // namespace

int cmdSnapshot(int argc, char** argv) {
  std::string lang = "en", data;
  double vw = 390, vh = 844;
  int frames = 2;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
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
  eng::HarnessOptions o;
  o.dataRoot = data;
  o.language = lang == "fr" ? "fr-FR" : "en-US";
  o.portrait = canvasFor(vw, vh);
  eng::Harness h(o);
  std::string error = h.load();
  if (!error.empty()) {
    std::fprintf(stderr, "snapshot: the start-up failed: %s\n", error.c_str());
    return 1;
  }
  // The drawn frames, each as the page's present() receives it.
  nlohmann::json out;
  out["lang"] = lang;
  out["viewport"] = {vw, vh};
  out["canvas"] = {o.portrait.x, o.portrait.y};
  out["frames"] = nlohmann::json::array();
  for (int i = 0; i < frames; i++) {
    int before = h.backend.presents;
    h.frames(1);
    if (h.backend.presents != before) out["frames"].push_back(h.backend.lastOps);
  }
  out["alerts"] = nlohmann::json::array();
  for (auto& [title, message] : h.backend.alerts) out["alerts"].push_back({title, message});
  std::printf("%s\n", out.dump().c_str());
  return 0;
}
