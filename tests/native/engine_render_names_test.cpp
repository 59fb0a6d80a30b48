// The render ops' names, in one table the page holds (web/js/names.js:
// RENDER_OPS, RENDER_PROPS), against both sides: the renderer sends exactly
// the table's ops, fields and properties, and the page's op readers
// (web/js/ops.js, web/js/draw.js, tools/snapshot.mjs) read no other name and
// draw every property. A name changed on one side only fails here rather
// than as a property nobody draws in a player's browser.
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "engine_fixture.h"

namespace {

using namespace enginetest;
using Names = std::set<std::string>;
using Table = std::map<std::string, Names>;

std::string source(const std::string& path) {
  std::ifstream in(fs::path(CLINKO_SOURCE_DIR) / path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every first group of `re` in `text`.
Names matches(const std::string& text, const std::string& re) {
  Names out;
  std::regex r(re);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), r); it != std::sregex_iterator(); ++it)
    out.insert((*it)[1]);
  return out;
}

// `export const NAME = { key: ['a', 'b'], ... };` in names.js.
Table table(const std::string& js, const std::string& name) {
  std::smatch m;
  EXPECT_TRUE(std::regex_search(js, m, std::regex("export const " + name + " = \\{([^}]*)\\};"))) << name;
  Table t;
  std::string body = m[1];
  std::regex entry(R"((\w+): \[([^\]]*)\])");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), entry); it != std::sregex_iterator(); ++it)
    t[(*it)[1]] = matches((*it)[2], R"('(\w+)')");
  return t;
}

Names all(const Table& t) {
  Names out;
  for (auto& [k, v] : t) out.insert(v.begin(), v.end());
  return out;
}

// What is in one set and not in the other, for the message.
std::string difference(const Names& actual, const Names& expected) {
  std::string s;
  for (auto& n : expected)
    if (!actual.count(n)) s += " missing:" + n;
  for (auto& n : actual)
    if (!expected.count(n)) s += " extra:" + n;
  return s;
}

struct RenderNames : ::testing::Test {
  std::string namesJs = source("web/js/names.js");
  Table ops = table(namesJs, "RENDER_OPS");
  Table props = table(namesJs, "RENDER_PROPS");
  Names allProps = all(props);

  void SetUp() override {
    ASSERT_EQ(ops.size(), 4u) << "has the table's form in names.js changed?";
    ASSERT_GT(allProps.size(), 20u);
    std::size_t listed = 0;
    for (auto& [group, names] : props) listed += names.size();
    ASSERT_EQ(listed, allProps.size()) << "a property listed in two groups";
  }
};

TEST_F(RenderNames, TheRendererSendsExactlyTheTablesOpsFieldsAndProperties) {
  eng::Harness h;
  // One element with every layer (a picture, a text, a control), a control
  // that refuses taps for now, and one to destroy: a new element is sent
  // with every property it has.
  ASSERT_EQ(h.load(R"({"objects":[
    {"name":"All","components":[{"type":"Image","sprite":"deck1","color":"#ff0000"},
      {"type":"Text","text":"<size=10>hi</size>","richText":true,"role":"status"},{"type":"Button"}]},
    {"name":"Off","components":[{"type":"Button","interactable":false}]},
    {"name":"Gone"}]})"),
            "");
  std::vector<nlohmann::json> sent;
  auto frame = [&] {
    h.frames(1);
    if (!h.backend.lastOps.empty())
      for (auto& op : nlohmann::json::parse(h.backend.lastOps)) sent.push_back(op);
    h.backend.lastOps.clear();
  };
  frame();
  eng::scene().destroy(h.find("Gone"));
  frame();

  Names opNames, setKeys;
  for (auto& op : sent) {
    std::string name = op["op"];
    opNames.insert(name);
    Names keys;
    for (auto& [k, v] : op.items())
      if (k != "op") keys.insert(k);
    if (name == "set") {
      for (auto& k : keys)
        if (k != "id") setKeys.insert(k);
      EXPECT_EQ(keys.count("id"), 1u) << op;
    } else if (ops.count(name)) {
      EXPECT_EQ(keys, ops[name]) << op << difference(keys, ops[name]);
    }
  }
  Names tableOps;
  for (auto& [k, v] : ops) tableOps.insert(k);
  EXPECT_EQ(opNames, tableOps) << difference(opNames, tableOps);
  EXPECT_EQ(setKeys, allProps) << "set op properties:" << difference(setKeys, allProps);
}

TEST_F(RenderNames, ThePageReadsOnlyTheTablesNamesAndDrawsEveryProperty) {
  std::string page = source("web/js/ops.js") + source("web/js/draw.js");
  std::string snapshot = source("tools/snapshot.mjs");

  Names fields{"op"};
  for (auto& [op, names] : ops) fields.insert(names.begin(), names.end());
  Names known = fields;
  known.insert(allProps.begin(), allProps.end());

  // 'x' in op, op.x, op0.x: what the page reads of an op, by name.
  Names read = matches(page, R"('(\w+)' in op0?\b)");
  for (auto& n : matches(page, R"(\bop0?\.(\w+))")) read.insert(n);
  ASSERT_GT(read.size(), 15u) << "has the way the page reads an op changed?";
  for (auto& n : read) EXPECT_TRUE(known.count(n)) << "the page reads '" << n << "', which no op carries";

  // The groups the page takes whole from the table: const {picture: ...} = RENDER_PROPS.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(page, m, std::regex(R"(const \{([^}]*)\} = RENDER_PROPS;)")));
  Names drawn = read;
  for (auto& group : matches(m[1].str(), R"((\w+):)")) {
    EXPECT_TRUE(props.count(group)) << "no group '" << group << "' in RENDER_PROPS";
    drawn.insert(props[group].begin(), props[group].end());
  }
  for (auto& n : allProps) EXPECT_TRUE(drawn.count(n)) << "the page never draws '" << n << "'";

  // Every op has its case in applyOps, and there is no other.
  Names cases = matches(page, R"(case '(\w+)':)"), tableOps;
  for (auto& [k, v] : ops) tableOps.insert(k);
  EXPECT_EQ(cases, tableOps) << "applyOps:" << difference(cases, tableOps);

  // What the painted first screen leaves out are properties too.
  ASSERT_TRUE(std::regex_search(page, m, std::regex(R"(DRAWN_DEFAULTS = \{([^}]*)\};)")));
  for (auto& n : matches(m[1].str(), R"((\w+):)"))
    EXPECT_TRUE(allProps.count(n)) << "DRAWN_DEFAULTS holds '" << n << "', which no op carries";

  // The snapshot tool reads ops by name too.
  for (auto& n : matches(snapshot, R"(op\.op === '(\w+)')"))
    EXPECT_TRUE(tableOps.count(n)) << "snapshot.mjs reads the op '" << n << "', which the table lacks";
  for (auto& n : matches(snapshot, R"(\bvalues\.(\w+))"))
    EXPECT_TRUE(known.count(n)) << "snapshot.mjs reads '" << n << "', which no op carries";
}

}  // namespace
