// The Link header that `clinko serve` sends with a page: the files the page
// names in its <link rel="preload">, style sheet and script tags. A browser
// asks for them as soon as the answer's headers are in, before it has made
// the document and read the page, which on a slow phone is tens of
// milliseconds sooner.
#include <cctype>
#include <string>
#include <string_view>

#include "tools/serve.h"

namespace {

// The value of attribute `name` in one tag's text, when it is there (an
// attribute without a value gives an empty one).
std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
  std::size_t i = 0;
  while (i < tag.size()) {
    while (i < tag.size() && (std::isspace(static_cast<unsigned char>(tag[i])) || tag[i] == '/')) ++i;
    std::size_t start = i;
    while (i < tag.size() && !std::isspace(static_cast<unsigned char>(tag[i])) && tag[i] != '=' && tag[i] != '/') ++i;
    std::string key(tag.substr(start, i - start));
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value;
    if (i < tag.size() && tag[i] == '=') {
      ++i;
      char quote = i < tag.size() && (tag[i] == '"' || tag[i] == '\'') ? tag[i++] : 0;
      std::size_t v = i;
      while (i < tag.size() && (quote ? tag[i] != quote : !std::isspace(static_cast<unsigned char>(tag[i])))) ++i;
      value = std::string(tag.substr(v, i - v));
      if (quote && i < tag.size()) ++i;
    }
    if (key == name) return value;
    if (i == start) ++i;  // a stray character
  }
  return std::nullopt;
}

// A file of the same site, named plainly enough to go into a header as it
// stands: no scheme or host, no separator of the header's own syntax.
bool plainLocalName(std::string_view s) {
  if (s.empty() || s.size() > 200 || s[0] == '/' || s.find("://") != std::string_view::npos) return false;
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '.' || c == '-' || c == '_' || c == '/')) return false;
  }
  return true;
}

// Only the values a page of ours uses for `as` and `type`.
bool plainToken(std::string_view s) {
  if (s.empty() || s.size() > 60) return false;
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '/' || c == '-' || c == '+' || c == '.')) return false;
  }
  return true;
}

}  // namespace

std::string preloadLinks(std::string_view html) {
  std::string out;
  auto add = [&out](const std::string& href, const std::string& as, const std::string& type, bool crossorigin) {
    if (!plainLocalName(href) || !plainToken(as) || (!type.empty() && !plainToken(type))) return;
    if (!out.empty()) out += ", ";
    out += "<" + href + ">; rel=preload; as=" + as;
    if (!type.empty()) out += "; type=\"" + type + "\"";
    if (crossorigin) out += "; crossorigin";
  };
  // The head is all that matters: the page's body only holds its stage.
  std::size_t end = html.find("</head>");
  std::string_view head = html.substr(0, end);
  for (std::size_t at = head.find('<'); at != std::string_view::npos; at = head.find('<', at + 1)) {
    std::size_t close = head.find('>', at);
    if (close == std::string_view::npos) break;
    std::string_view tag = head.substr(at + 1, close - at - 1);
    std::size_t nameEnd = 0;
    while (nameEnd < tag.size() && std::isalpha(static_cast<unsigned char>(tag[nameEnd]))) ++nameEnd;
    std::string name(tag.substr(0, nameEnd));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    tag.remove_prefix(nameEnd);
    bool crossorigin = attribute(tag, "crossorigin").has_value();
    if (name == "link") {
      auto rel = attribute(tag, "rel"), href = attribute(tag, "href");
      if (!rel || !href) continue;
      if (*rel == "preload") {
        auto as = attribute(tag, "as");
        if (as) add(*href, *as, attribute(tag, "type").value_or(""), crossorigin);
      } else if (*rel == "stylesheet") {
        add(*href, "style", "", crossorigin);
      }
    } else if (name == "script") {
      auto src = attribute(tag, "src");
      auto type = attribute(tag, "type");
      // A module script is fetched in another mode than a preload gives.
      if (src && (!type || type->empty() || *type == "text/javascript")) add(*src, "script", "", crossorigin);
    }
    at = close;
  }
  return out;
}
