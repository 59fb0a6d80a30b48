// `clinko serve`: serves the built web app on this machine or, with --lan, to
// phones on the same network.
#include "tools/serve.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <system_error>

#ifdef CLINKO_HAVE_QRENCODE
#include <qrencode.h>
#endif

#include "tools/commands.h"

namespace fs = std::filesystem;

namespace {

struct Resolved {
  int status;  // 200 when `file` is the file to serve
  fs::path file;
};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decodes a request path. Control bytes and backslashes have no place
// in a file name here, and an encoded '/', '\', '.' or '%' only serves to slip
// a separator or a dot segment past the checks, so all of them are refused.
std::optional<std::string> decodePath(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '%') {
      if (i + 2 >= s.size()) return std::nullopt;
      int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      c = static_cast<unsigned char>(hi * 16 + lo);
      i += 2;
      if (c == '/' || c == '\\' || c == '.' || c == '%') return std::nullopt;
    }
    if (c < 0x20 || c == 0x7f || c == '\\') return std::nullopt;
    out += static_cast<char>(c);
  }
  return out;
}

bool isInside(const fs::path& root, const fs::path& p) {
  auto [r, q] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
  return r == root.end();
}

// `p` with its symlinks resolved, if that is a regular file inside `root`.
std::optional<fs::path> regularInside(const fs::path& root, const fs::path& p) {
  std::error_code ec;
  fs::path real = fs::weakly_canonical(p, ec);
  if (ec || !isInside(root, real) || !fs::is_regular_file(real, ec)) return std::nullopt;
  return real;
}

// `root` must be canonical. 400 for a malformed path, 403 for one that leads
// out of `root` (through a symlink), 404 for anything that is not a file.
Resolved resolveIn(const fs::path& root, std::string_view urlPath) {
  if (urlPath.empty() || urlPath[0] != '/') return {400, {}};
  auto decoded = decodePath(urlPath);
  if (!decoded || decoded->find("//") != std::string::npos) return {400, {}};

  std::string_view rest = std::string_view(*decoded).substr(1);
  bool wantsFolder = rest.empty() || rest.back() == '/';
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  fs::path rel;
  while (!rest.empty()) {
    auto slash = rest.find('/');
    std::string_view seg = rest.substr(0, slash);
    if (seg == "." || seg == "..") return {400, {}};
    rel /= std::string(seg);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }

  std::error_code ec;
  fs::path real = fs::weakly_canonical(root / rel, ec);
  if (ec) return {404, {}};
  if (!isInside(root, real)) return {403, {}};
  if (fs::is_directory(real, ec)) {
    real = fs::weakly_canonical(real / "index.html", ec);
    if (ec) return {404, {}};
    if (!isInside(root, real)) return {403, {}};
  } else if (wantsFolder) {
    return {404, {}};
  }
  if (!fs::is_regular_file(real, ec)) return {404, {}};
  return {200, real};
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string contentTypeFor(const fs::path& file) {
  static const std::pair<const char*, const char*> types[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".wasm", "application/wasm"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".txt", "text/plain; charset=utf-8"},
      {".webmanifest", "application/manifest+json"},
      {".ico", "image/x-icon"},
  };
  std::string ext = lower(file.extension().string());
  for (auto& [e, type] : types)
    if (ext == e) return type;
  return "application/octet-stream";
}

// A name with a content hash in it (clinko.3fa9c2d1.wasm) never changes its
// bytes, so it may be kept for good; anything else must be checked again so
// that a new version is picked up.
std::string cacheControlFor(const fs::path& file) {
  std::string name = file.filename().string();
  if (name == "index.html" || name == "sw.js") return "no-cache";
  std::string_view rest = name;
  while (!rest.empty()) {
    auto dot = rest.find('.');
    std::string_view seg = rest.substr(0, dot);
    if (seg.size() >= 8 && std::all_of(seg.begin(), seg.end(), [](char c) { return hexValue(c) >= 0; }))
      return "public, max-age=31536000, immutable";
    rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
  }
  return "no-cache";
}

// Whether an Accept-Encoding header allows `coding` (a q of 0 refuses it).
bool accepts(const std::string& header, std::string_view coding) {
  std::string_view rest = header;
  while (!rest.empty()) {
    auto comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    auto semi = item.find(';');
    std::string_view name = item.substr(0, semi);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    if (lower(std::string(name)) != coding) continue;
    if (semi == std::string_view::npos) return true;
    std::string params(item.substr(semi + 1));
    params.erase(std::remove_if(params.begin(), params.end(), [](char c) { return c == ' ' || c == '\t'; }),
                 params.end());
    if (params.rfind("q=", 0) != 0) return true;
    return std::atof(params.c_str() + 2) > 0;
  }
  return false;
}

const char* reasonFor(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 416: return "Range Not Satisfiable";
    default: return "Error";
  }
}

// A small plain page for an error status. It may be called again on the same
// response, when httplib changes the status while reading the request.
void setError(httplib::Response& res, int status) {
  res.status = status;
  for (const char* key : {"Content-Type", "Cache-Control", "Allow"}) res.headers.erase(key);
  res.set_content(std::to_string(status) + " " + reasonFor(status) + "\n", "text/plain; charset=utf-8");
  res.set_header("Cache-Control", "no-cache");
  if (status == 405) res.set_header("Allow", "GET, HEAD");
}

// httplib 0.11 slices the answer by the Range header as sent, so a range past
// the end would promise bytes that do not exist. One range is clamped to the
// file (false when none of it exists); several are dropped, which HTTP allows,
// and the whole file is sent.
bool fitRanges(httplib::Ranges& ranges, std::uintmax_t size) {
  if (ranges.size() != 1) {
    ranges.clear();
    return true;
  }
  auto n = static_cast<ssize_t>(size);
  auto [first, last] = ranges[0];
  if (first == -1) {  // the last `last` bytes
    first = std::max<ssize_t>(0, n - last);
    last = n - 1;
  } else if (last == -1 || last >= n) {
    last = n - 1;
  }
  if (first >= n || first > last) return false;
  ranges[0] = {first, last};
  return true;
}

// A page's text, to read the names in its head; nothing for a big file.
std::string readSmall(const fs::path& file) {
  std::error_code ec;
  auto size = fs::file_size(file, ec);
  if (ec || size > 256 * 1024) return "";
  std::ifstream in(file, std::ios::binary);
  std::string text(size, '\0');
  if (!in.read(text.data(), static_cast<std::streamsize>(size))) return "";
  return text;
}

// Sends `file` (or its precompressed twin) in pieces, so that a big file is
// never held whole in memory. `ranges` are those asked for, to be fitted.
void sendFile(const fs::path& root, const fs::path& file, const httplib::Request& req, httplib::Ranges& ranges,
              httplib::Response& res) {
  std::string acceptEncoding = req.get_header_value("Accept-Encoding");
  fs::path body = file;
  std::string encoding;
  for (auto [coding, suffix] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
    if (!accepts(acceptEncoding, coding)) continue;
    fs::path twin = file;
    twin += suffix;
    if (auto real = regularInside(root, twin)) {
      body = *real;
      encoding = coding;
      break;
    }
  }

  std::error_code ec;
  auto size = fs::file_size(body, ec);
  auto in = std::make_shared<std::ifstream>(body, std::ios::binary);
  if (ec || !*in) return setError(res, 403);
  if (!fitRanges(ranges, size)) {
    ranges.clear();
    setError(res, 416);
    res.set_header("Content-Range", "bytes */" + std::to_string(size));
    return;
  }

  // The status stays unset so that httplib answers 206 to a Range request.
  res.set_header("Cache-Control", cacheControlFor(file));
  res.set_header("Vary", "Accept-Encoding");
  if (!encoding.empty()) res.set_header("Content-Encoding", encoding);
  if (lower(file.extension().string()) == ".html") {
    if (std::string links = preloadLinks(readSmall(file)); !links.empty()) res.set_header("Link", links);
  }
  std::string type = contentTypeFor(file);
  if (size == 0) return res.set_content(std::string(), type);
  res.set_content_provider(size, type, [in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
    char buf[64 * 1024];
    in->seekg(static_cast<std::streamoff>(offset));
    auto n = static_cast<std::streamsize>(std::min(length, sizeof buf));
    if (!in->read(buf, n)) return false;  // the file shrank while being sent
    return sink.write(buf, static_cast<std::size_t>(n));
  });
}

// Part of a request line made safe to print: it is the client's text.
std::string printable(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (out.size() >= 200) return out + "...";
    out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  }
  return out.empty() ? "-" : out;
}

// The first IPv4 address of an interface that is up, connected and not the
// loopback: the one phones on the same network can reach.
std::string lanAddress() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return "";
  std::string found;
  for (ifaddrs* i = list; i && found.empty(); i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    char buf[INET_ADDRSTRLEN];
    if (inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, buf, sizeof buf)) found = buf;
  }
  freeifaddrs(list);
  return found;
}

std::string qrFor(const std::string& text) {
#ifdef CLINKO_HAVE_QRENCODE
  QRcode* qr = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  if (!qr) return "";
  std::vector<std::vector<bool>> dark(qr->width, std::vector<bool>(qr->width));
  for (int y = 0; y < qr->width; ++y)
    for (int x = 0; x < qr->width; ++x) dark[y][x] = qr->data[y * qr->width + x] & 1;
  QRcode_free(qr);
  return drawQr(dark);
#else
  return "";
#endif
}

// The site built by `make web`, found from where this program lives
// (build/<preset>/clinko) so that any working folder will do.
std::optional<fs::path> findWebDist() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  for (fs::path d = exe.parent_path();; d = d.parent_path()) {
    if (fs::is_regular_file(d / "build/web/dist/index.html", ec)) return d / "build/web/dist";
    if (d == d.parent_path()) return std::nullopt;
  }
}

int usage() {
  std::fprintf(stderr, "usage: clinko serve [--port N] [--dir DIR] [--lan]\n");
  return 2;
}

}  // namespace

std::optional<fs::path> resolveSafe(const fs::path& dir, std::string_view urlPath) {
  std::error_code ec;
  fs::path root = fs::canonical(dir, ec);
  if (ec) return std::nullopt;
  Resolved r = resolveIn(root, urlPath);
  if (r.status != 200) return std::nullopt;
  return r.file;
}

std::unique_ptr<httplib::Server> makeStaticServer(const fs::path& dir, std::FILE* log) {
  std::error_code ec;
  fs::path root = fs::canonical(dir, ec);
  if (ec) root = fs::absolute(dir).lexically_normal();
  auto srv = std::make_unique<httplib::Server>();

  srv->set_default_headers({
      {"Content-Security-Policy",
       "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; object-src 'none'; base-uri 'none'"},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
  });

  // Everything is answered here: httplib's regex routes recurse once per
  // character of the path, which a long hostile path would turn into a deep
  // stack.
  srv->set_pre_routing_handler([root](const httplib::Request& req, httplib::Response& res) {
    // httplib would apply the Range header to any answer, error pages
    // included; only a file gets it back, fitted. (The request is httplib's
    // own non-const object, so changing it is sound.)
    auto& ranges = const_cast<httplib::Request&>(req).ranges;
    httplib::Ranges asked;
    asked.swap(ranges);
    if (req.method == "GET" || req.method == "HEAD") {
      Resolved r = resolveIn(root, req.target.substr(0, req.target.find('?')));
      if (r.status != 200) {
        setError(res, r.status);
      } else {
        sendFile(root, r.file, req, asked, res);
        ranges = asked;
      }
      return httplib::Server::HandlerResponse::Handled;
    }
    setError(res, 405);
    // Methods that carry a body go on to routing, which reads the body (so
    // the connection stays in step) and finds no handler, keeping the 405.
    if (req.method == "POST" || req.method == "PUT" || req.method == "PATCH" || req.method == "DELETE" ||
        req.method == "OPTIONS")
      return httplib::Server::HandlerResponse::Unhandled;
    return httplib::Server::HandlerResponse::Handled;
  });

  // Every error, also those httplib finds itself (a bad request line, a body
  // too big), gets the page of its final status; answering Handled makes
  // httplib add the Content-Length that keeps a kept-alive connection going.
  srv->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    setError(res, res.status);
    return httplib::Server::HandlerResponse::Handled;
  }));

  srv->set_payload_max_length(64 * 1024);  // nothing here takes a body

  // httplib's default SO_REUSEPORT would let a second server share a busy
  // port and take half of its requests; SO_REUSEADDR only allows a quick
  // restart.
  srv->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });

  if (log)
    srv->set_logger([log](const httplib::Request& req, const httplib::Response& res) {
      // The query is left out: a path is all a log needs.
      std::string path = req.target.substr(0, req.target.find('?'));
      std::fprintf(log, "%s %s %d\n", printable(req.method).c_str(), printable(path).c_str(), res.status);
      std::fflush(log);
    });
  return srv;
}

std::string drawQr(const std::vector<std::vector<bool>>& dark, int quiet) {
  int h = static_cast<int>(dark.size());
  int w = 0;
  for (auto& row : dark) w = std::max(w, static_cast<int>(row.size()));
  int fullW = w + 2 * quiet, fullH = h + 2 * quiet;
  // Light is drawn; past the bottom edge (an odd last line) nothing is.
  auto light = [&](int x, int y) {
    if (y >= fullH) return false;
    int mx = x - quiet, my = y - quiet;
    if (my < 0 || my >= h || mx < 0 || mx >= static_cast<int>(dark[my].size())) return true;
    return !dark[my][mx];
  };
  std::string out;
  for (int y = 0; y < fullH; y += 2) {
    for (int x = 0; x < fullW; ++x) {
      bool top = light(x, y), bottom = light(x, y + 1);
      out += top && bottom ? "█" : top ? "▀" : bottom ? "▄" : " ";
    }
    out += '\n';
  }
  return out;
}

int cmdServe(int argc, char** argv) {
  int port = 8080;
  bool lan = false;
  std::optional<fs::path> dir;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--lan") {
      lan = true;
    } else if (arg == "--port" && i + 1 < argc) {
      std::string_view v = argv[++i];
      auto [end, err] = std::from_chars(v.data(), v.data() + v.size(), port);
      if (err != std::errc() || end != v.data() + v.size() || port < 1 || port > 65535) {
        std::fprintf(stderr, "serve: --port wants a number from 1 to 65535, not '%s'\n", argv[i]);
        return 2;
      }
    } else if (arg == "--dir" && i + 1 < argc) {
      dir = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      usage();
      return 0;
    } else {
      std::fprintf(stderr, "serve: unknown option '%s'\n", arg.c_str());
      return usage();
    }
  }

  if (!dir) {
    dir = findWebDist();
    if (!dir) {
      std::fprintf(stderr, "serve: the web app is not built; run `make web` first (or pass --dir DIR)\n");
      return 1;
    }
  }
  std::error_code ec;
  if (!fs::is_directory(*dir, ec)) {
    std::fprintf(stderr, "serve: '%s' is not a folder\n", dir->c_str());
    return 1;
  }

  auto srv = makeStaticServer(*dir);
  std::string host = lan ? "0.0.0.0" : "127.0.0.1";
  if (!srv->bind_to_port(host, port)) {
    std::fprintf(stderr, "serve: cannot listen on %s:%d (is the port already in use?)\n", host.c_str(), port);
    return 1;
  }

  std::string address = "127.0.0.1";
  if (lan) {
    address = lanAddress();
    if (address.empty()) {
      std::fprintf(stderr, "serve: no network connection found; only this machine can reach the server\n");
      address = "127.0.0.1";
    }
  }
  std::string url = "http://" + address + ":" + std::to_string(port);
  if (lan && address != "127.0.0.1") {
    std::printf(
        "Clinko is served at %s — open it in a browser, or scan the code with a phone on the same network. "
        "Ctrl+C stops.\n\n%s\n",
        url.c_str(), qrFor(url).c_str());
  } else {
    std::printf("Clinko is served at %s — open it in a browser. Ctrl+C stops.\n", url.c_str());
  }
  std::fflush(stdout);

  return srv->listen_after_bind() ? 0 : 1;
}
