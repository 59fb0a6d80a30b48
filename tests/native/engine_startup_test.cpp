// The app's start as the harness runs it: the scene, its hooks, its first frames.
#include <gtest/gtest.h>

#include "platform/native/harness.h"

TEST(Smoke, LoadsAScene) {
  eng::Harness h;
  EXPECT_EQ(h.load(R"({"objects":[{"name":"A","components":[{"type":"Text","text":"hi"}]}]})"), "");
  h.frames(2);
  ASSERT_TRUE(h.text("A"));
  EXPECT_EQ(h.text("A")->text, "hi");
}
