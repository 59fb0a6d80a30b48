// What the engine's tests share: a probe component that records its hooks,
// a harness fixture, and small file helpers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/registry.h"
#include "platform/native/harness.h"

namespace enginetest {

namespace fs = std::filesystem;

inline std::vector<std::string> g_events;

// Records its hooks and handler calls in g_events; `onUpdate` lets a test act
// from inside the frame.
struct Probe : eng::Component {
  std::string tag;
  eng::ObjectRef target;
  eng::Ref<eng::Text> label;
  std::function<void(Probe&)> onUpdate;

  void awake() override { g_events.push_back("awake " + tag); }
  void start() override { g_events.push_back("start " + tag); }
  void update() override {
    g_events.push_back("update " + tag);
    if (onUpdate) onUpdate(*this);
  }
  void ping() { g_events.push_back("ping " + tag + "#" + std::to_string(gameObject().id())); }
};

inline void registerProbe() {
  if (eng::Registry::instance().find("EngineTestProbe")) return;
  eng::TypeBuilder<Probe>("EngineTestProbe")
      .handler<&Probe::ping>("ping")
      .field<&Probe::tag>("tag")
      .field<&Probe::target>("target")
      .field<&Probe::label>("label");
}

inline std::size_t countOf(const std::string& e) {
  return std::size_t(std::count(g_events.begin(), g_events.end(), e));
}

inline bool hasPrefix(const std::string& prefix) {
  return std::any_of(g_events.begin(), g_events.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
}

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void spit(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// A fresh folder per test.
inline fs::path tempDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  fs::path d = fs::temp_directory_path() / ("clinko_engine_" + std::to_string(::getpid())) / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() {
    registerProbe();
    g_events.clear();
  }
  eng::Harness h;
  eng::Scene& scene() { return h.engine->scene(); }
  Probe* probe(const std::string& name) {
    eng::GameObject* o = h.find(name);
    return o ? o->get<Probe>() : nullptr;
  }
  // The scene alone: these tests watch every hook, the start ones included.
  void load(const std::string& text) { ASSERT_EQ(h.loadScene(text), ""); }
};

}  // namespace enginetest
