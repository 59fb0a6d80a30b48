/*
 * Requests record their arguments and queue an answer, which runPending delivers later if the
 * owner still exists. Answers are read at delivery, so a value set after the request still counts.
 */
#include "services.h"

#include "scene.h"

namespace eng {

bool Services::alive(std::uint32_t owner) { return scene().component(owner) != nullptr; }

std::uint32_t Services::ownerId(const Component& owner) { return owner.id(); }

void Services::runPending() {
  // Callbacks may queue more work; that runs on the next frame.
  std::vector<Call> now;
  // Looping over a local list lets callbacks queue or clear calls freely.
  now.swap(pending_);
  for (auto& call : now)
    if (!call.owner || alive(call.owner)) call.fn();
}

// The hide callback is stored at once and replaces the earlier one; without one, the earlier
// stays.
void SocialSdk::init(const Component& owner, std::function<void()> onInit, std::function<void(bool)> onHide) {
  initCalls++;
  if (onHide) {
    hide_ = std::move(onHide);
    hideOwner_ = owner.id();
  }
  // The SDK is initialised whether or not the one who asked is still there.
  std::uint32_t asker = owner.id();
  // Queued with owner 0 so it runs regardless; only onInit depends on the asker.
  s_.queue(0, [this, asker, onInit = std::move(onInit)] {
    initialised_ = !failInit;
    if (onInit && Services::alive(asker)) onInit();
  });
}

void SocialSdk::notifyShown(bool shown) {
  if (hide_ && Services::alive(hideOwner_)) hide_(shown);
}

// done must be callable, as it is invoked unchecked.
void ConsentService::update(const Component& owner, bool underAge,
                            std::function<void(std::optional<std::string>)> done) {
  updates++;
  lastUnderAgeFlag = underAge;
  s_.later(owner, [this, done = std::move(done)] { done(updateError); });
}

void ConsentService::loadAndShowFormIfRequired(const Component& owner,
                                               std::function<void(std::optional<std::string>)> dismissed) {
  forms++;
  s_.later(owner, [this, dismissed = std::move(dismissed)] { dismissed(formError); });
}

void AdsService::initialize(const Component& owner, std::function<void(const InitStatus&)> done) {
  initCalls++;
  s_.later(owner, [this, done = std::move(done)] { done(answer); });
}

}  // namespace eng
