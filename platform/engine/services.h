// Outside services: a social-network SDK, a user-consent service and an
// advertising service's initialisation. These are offline stand-ins: they
// answer as a well-behaved service would (callbacks come on a later frame)
// and never send anything anywhere. Tests set the answers they give.
//
// Every callback belongs to a component, as a delayed step does: if that
// component is gone by the time the answer comes, the callback never runs.
//
// Contents: SocialSdk, ConsentService, AdsService, Services (the queue).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class Services;
class Component;

class SocialSdk {
 public:
  explicit SocialSdk(Services& s) : s_(s) {}
  bool isInitialized() const { return initialised_; }
  // Initialises; the completion comes on a later frame. The hide callback
  // is told whenever the app's screen is hidden (false) or shown (true).
  void init(const Component& owner, std::function<void()> onInit = {}, std::function<void(bool)> onHide = {});
  void activateApp() { activations++; }
  // The platform calls this when the page is hidden or shown again.
  void notifyShown(bool shown);

  bool failInit = false;  // test answer: initialisation does not succeed
  int initCalls = 0, activations = 0;

  void setInitializedForTest(bool v) { initialised_ = v; }

 private:
  Services& s_;
  bool initialised_ = false;
  std::uint32_t hideOwner_ = 0;
  std::function<void(bool)> hide_;
};

class ConsentService {
 public:
  explicit ConsentService(Services& s) : s_(s) {}
  void update(const Component& owner, bool underAgeOfConsent,
              std::function<void(std::optional<std::string> error)> done);
  void loadAndShowFormIfRequired(const Component& owner,
                                 std::function<void(std::optional<std::string> formError)> dismissed);
  bool canRequestAds() const { return canRequestAdsAnswer; }

  // Test answers.
  std::optional<std::string> updateError, formError;
  bool canRequestAdsAnswer = true;
  bool lastUnderAgeFlag = true;
  int updates = 0, forms = 0;

 private:
  Services& s_;
};

struct AdapterStatus {
  int state = 0;  // 0 not ready, 1 ready
};
struct InitStatus {
  std::vector<std::pair<std::string, AdapterStatus>> adapters;  // in the service's order
};

class AdsService {
 public:
  explicit AdsService(Services& s) : s_(s) {}
  // Loads nothing and shows nothing: reports its adapters and ends.
  void initialize(const Component& owner, std::function<void(const InitStatus&)> done);
  InitStatus answer{{{"offline", {1}}}};
  int initCalls = 0;

 private:
  Services& s_;
};

class Services {
 public:
  Services() : social(*this), consent(*this), ads(*this) {}
  SocialSdk social;
  ConsentService consent;
  AdsService ads;

  void later(const Component& owner, std::function<void()> fn) { queue(ownerId(owner), std::move(fn)); }
  // Owner 0: the service's own bookkeeping, which runs whoever asked.
  void queue(std::uint32_t owner, std::function<void()> fn) { pending_.push_back({owner, std::move(fn)}); }
  void runPending();  // the engine calls this once a frame
  bool hasPending() const { return !pending_.empty(); }
  void clearPending() { pending_.clear(); }
  static bool alive(std::uint32_t owner);  // the owning component still exists
  static std::uint32_t ownerId(const Component& owner);

 private:
  struct Call {
    std::uint32_t owner;
    std::function<void()> fn;
  };
  std::vector<Call> pending_;
};

}  // namespace eng
