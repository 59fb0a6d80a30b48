#include "services.h"

namespace eng {

void SocialSdk::init(std::function<void()> onInit, std::function<void(bool)> onHide) {
  initCalls++;
  if (onHide) hide_ = std::move(onHide);
  s_.later([this, onInit = std::move(onInit)] {
    initialised_ = !failInit;
    if (onInit) onInit();
  });
}

void SocialSdk::notifyShown(bool shown) {
  if (hide_) hide_(shown);
}

void ConsentService::update(bool underAge, std::function<void(std::optional<std::string>)> done) {
  updates++;
  lastUnderAgeFlag = underAge;
  s_.later([this, done = std::move(done)] { done(updateError); });
}

void ConsentService::loadAndShowFormIfRequired(std::function<void(std::optional<std::string>)> dismissed) {
  forms++;
  s_.later([this, dismissed = std::move(dismissed)] { dismissed(formError); });
}

void AdsService::initialize(std::function<void(const InitStatus&)> done) {
  initCalls++;
  s_.later([this, done = std::move(done)] { done(answer); });
}

void Services::runPending() {
  // Callbacks may queue more work; that runs on the next frame.
  std::vector<std::function<void()>> now;
  now.swap(pending_);
  for (auto& fn : now) fn();
}

}  // namespace eng
