// `clinko serve`: serves the built web app on this machine or, with --lan, to
// phones on the same network.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <system_error>

#ifdef CLINKO_HAVE_QRENCODE
#include <qrencode.h>
#endif

#include "tools/commands.h"
#include "tools/serve.h"

namespace fs = std::filesystem;

namespace {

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
  // Each connection is a descriptor: a party's phones and the odd
  // misbehaving client need more than the usual soft limit of 1024.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  // Ctrl+C is waited for below; the server's threads must not take it.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  ServeOptions options;
  options.dir = *dir;
  options.host = lan ? "0.0.0.0" : "127.0.0.1";
  options.port = port;
  std::string error;
  auto srv = StaticServer::start(options, &error);
  if (!srv) {
    std::fprintf(stderr, "serve: %s\n", error.c_str());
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

  int got = 0;
  sigwait(&stopSignals, &got);
  srv->stop();
  return 0;
}
