// The server under load and attack, on the loopback only: idle and slow
// connections must not keep a normal client waiting, and clients that send
// endless headers are cut off without the server's memory growing. Bounds
// are generous so that a busy machine passes; every loop is bounded in count
// and time.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "tests/native/http_client.h"
#include "tools/serve.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testhttp::Conn;
using testhttp::request;

namespace {

long rssKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// A loopback source address of its own for each group of connections, as
// many machines on a network would have.
std::string source(int group, int n) { return "127.0." + std::to_string(group) + "." + std::to_string(n + 1); }

class Attacked : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each connection is a descriptor here and one in the server.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < 2600) GTEST_SKIP() << "needs 2600 descriptors, has " << files.rlim_cur;

    root = fs::temp_directory_path() / ("clinko-attack-" + std::to_string(::getpid()));
    fs::create_directories(root);
    std::ofstream(root / "index.html") << "<h1>hi</h1>";
    std::ofstream(root / "big.bin") << std::string(256 * 1024, 'b');
  }
  void TearDown() override { fs::remove_all(root); }

  std::unique_ptr<StaticServer> start(int headerTimeoutMs) {
    ServeOptions o;
    o.dir = root;
    o.log = nullptr;
    o.headerTimeoutMs = headerTimeoutMs;
    return StaticServer::start(o);
  }

  fs::path root;
};

}  // namespace

TEST_F(Attacked, IdleAndSlowConnectionsLeaveANormalClientServed) {
  auto srv = start(3000);
  ASSERT_TRUE(srv);
  int port = srv->port();

  // 1,000 idle connections and 50 that send one header line every second,
  // each group of 20 from an address of its own.
  std::vector<std::unique_ptr<Conn>> idle, slow;
  for (int i = 0; i < 1000; ++i) idle.push_back(std::make_unique<Conn>(port, source(1 + i / 250, i % 250).c_str()));
  for (int i = 0; i < 50; ++i) {
    slow.push_back(std::make_unique<Conn>(port, source(5, i).c_str()));
    slow.back()->send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  }
  std::atomic<bool> done{false};
  std::thread drip([&] {
    for (int round = 0; round < 20 && !done; ++round) {
      for (auto& c : slow) c->send("X-Slow: " + std::to_string(round) + "\r\n");
      for (int t = 0; t < 10 && !done; ++t) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });

  // A normal client: new connections and a kept-alive one, small and big files.
  double worst = 0;
  int answered = 0;
  Conn kept(port);
  for (int i = 0; i < 40; ++i) {
    auto t0 = Clock::now();
    std::optional<testhttp::Response> r;
    if (i % 2) {
      r = testhttp::fetch(port, "GET", i % 4 == 1 ? "/big.bin" : "/index.html");
    } else {
      kept.send(request("GET", "/index.html"));
      r = kept.read(false, 2000);
    }
    worst = std::max(worst, msSince(t0));
    if (r && r->status == 200) ++answered;
  }
  EXPECT_EQ(answered, 40);
  EXPECT_LT(worst, 2000) << "the slowest answer, in ms";
  int openIdle = 0;
  for (auto& c : idle) openIdle += !c->closedWithin(0);
  EXPECT_GT(openIdle, 900) << "the idle connections were open while the client was served";

  // The slow senders never finish their headers: each is cut off once its
  // time is up, and so is every idle connection.
  auto t0 = Clock::now();
  int slowCut = 0, idleCut = 0;
  for (auto& c : slow) slowCut += c->closedWithin(std::max(1, 10000 - static_cast<int>(msSince(t0))));
  for (auto& c : idle) idleCut += c->closedWithin(std::max(1, 10000 - static_cast<int>(msSince(t0))));
  done = true;
  drip.join();
  EXPECT_EQ(slowCut, 50);
  EXPECT_EQ(idleCut, 1000);
}

TEST_F(Attacked, OneAddressGetsOnlyItsShareOfConnections) {
  auto srv = start(3000);
  ASSERT_TRUE(srv);
  std::vector<std::unique_ptr<Conn>> many;
  for (int i = 0; i < 200; ++i) many.push_back(std::make_unique<Conn>(srv->port(), "127.0.9.1"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int refused = 0;
  for (auto& c : many) refused += c->closedWithin(0);
  EXPECT_EQ(refused, 200 - static_cast<int>(ServeOptions().perAddressLimit));
  // Another address is served all the same.
  auto r = testhttp::fetch(srv->port(), "GET", "/index.html");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
}

TEST_F(Attacked, EndlessHeadersAreCutOffAndMemoryStaysBounded) {
  auto srv = start(5000);
  ASSERT_TRUE(srv);
  long before = rssKb();
  // Four clients, each sending headers of 1 KB without end, up to 1M of them
  // or ten seconds.
  std::vector<std::thread> clients;
  std::atomic<int> cut{0};
  std::atomic<long long> sentMax{0};
  for (int k = 0; k < 4; ++k)
    clients.emplace_back([&, k] {
      Conn c(srv->port(), source(7, k).c_str());
      c.send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
      std::string line = "X-Pad: " + std::string(1024, 'p') + "\r\n";
      long long sent = 0;
      auto end = Clock::now() + std::chrono::seconds(10);
      for (int i = 0; i < 1000000 && Clock::now() < end; ++i) {
        if (!c.send(line)) {
          ++cut;
          break;
        }
        sent += static_cast<long long>(line.size());
      }
      long long was = sentMax;
      while (sent > was && !sentMax.compare_exchange_weak(was, sent)) {
      }
    });
  for (auto& t : clients) t.join();
  EXPECT_EQ(cut, 4);
  // What the kernel's socket buffers took in before the cut, and no more.
  EXPECT_LT(sentMax, 32LL << 20);
  EXPECT_LT(rssKb() - before, 64 * 1024) << "kB more than before";
  auto r = testhttp::fetch(srv->port(), "GET", "/index.html");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
}
