// clinko snapshot: the first frames of the real start-up, as the web build
// paints them into index.html; strict options; a start-up that fails says so.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/native/run_clinko.h"

using nlohmann::json;

namespace {

json translation() {
  std::ifstream f(std::string(CLINKO_DATA_DIR) + "/translation.json");
  return json::parse(f, nullptr, false);
}

// The names of the objects the ops add, in order.
std::vector<std::string> added(const std::string& ops) {
  std::vector<std::string> names;
  for (auto& op : json::parse(ops, nullptr, false))
    if (op.value("op", "") == "add") names.push_back(op.value("name", ""));
  return names;
}

}  // namespace

TEST(Snapshot, TheFirstTwoDrawnFramesAndTheLaunchAlertInEachLanguage) {
  json texts = translation();
  for (std::string lang : {"en", "fr"}) {
    std::string out;
    ASSERT_EQ(clinko_test::runClinko("snapshot --lang " + lang + " --viewport 390x844", out, 60, false), 0) << out;
    json shot = json::parse(out, nullptr, false);
    ASSERT_TRUE(shot.is_object()) << out;
    // The canvas the page gives a 390 × 844 viewport: 360 units across.
    EXPECT_FLOAT_EQ(shot["canvas"][0].get<float>(), 360.0f);
    EXPECT_FLOAT_EQ(shot["canvas"][1].get<float>(), float(844 / (390 / 360.0)));
    ASSERT_EQ(shot["frames"].size(), 2u) << lang;
    auto first = added(shot["frames"][0]), second = added(shot["frames"][1]);
    EXPECT_EQ(first.front(), "App");
    EXPECT_NE(std::find(first.begin(), first.end(), "PrivacyNotice"), first.end());
    EXPECT_NE(std::find(second.begin(), second.end(), "AcceptButton"), second.end());
    ASSERT_EQ(shot["alerts"].size(), 1u);
    EXPECT_EQ(shot["alerts"][0][1], texts[lang]["disclaimer"]) << lang;
  }
}

// A player who answered the privacy notice, either way, starts on the roster
// without it; both answers' stores draw that same start.
TEST(Snapshot, AnsweredStartListsTheStoresItWasDrawnWith) {
  std::string out;
  ASSERT_EQ(clinko_test::runClinko("snapshot --answered --lang en", out, 60, false), 0) << out;
  json shot = json::parse(out, nullptr, false);
  ASSERT_TRUE(shot.is_object()) << out;
  ASSERT_EQ(shot["prefs"].size(), 2u) << out;
  EXPECT_NE(shot["prefs"][0], shot["prefs"][1]);
  std::vector<std::string> names;
  for (auto& f : shot["frames"])
    for (auto& n : added(f)) names.push_back(n);
  EXPECT_NE(std::find(names.begin(), names.end(), "StartButton"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "PrivacyNotice"), names.end());
  EXPECT_EQ(shot["alerts"].size(), 1u);
}

TEST(Snapshot, RefusesBadOptionsAndReportsAStartThatFails) {
  for (const char* args : {"--lang de", "--viewport 844x390", "--viewport big", "--frames 0", "--lang", "--what 1"}) {
    std::string out;
    EXPECT_EQ(clinko_test::runClinko(std::string("snapshot ") + args, out, 30), 2) << args;
    EXPECT_NE(out.find("usage: clinko snapshot"), std::string::npos) << args << "\n" << out;
  }
  std::string out;
  EXPECT_EQ(clinko_test::runClinko("snapshot --data /nonexistent/clinko-data", out, 30), 1);
  EXPECT_NE(out.find("the start-up failed"), std::string::npos) << out;
}
