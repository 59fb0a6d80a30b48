/*
 * Runs the consent steps as a chain of callbacks: start() asks for an update, its result leads to
 * the form, and the form's result leads to initialising the advertising service. An error at
 * either consent step is logged and ends the chain there.
 */
#include "_ads/Advertisements.h"

#include "platform/engine/engine.h"
#include "platform/engine/registry.h"

Advertisements* Advertisements::instance = nullptr;

Advertisements::~Advertisements() {
  // A later instance may have taken over the pointer in awake(), and destroying an older one must
  // not clear it.
  if (instance == this) instance = nullptr;
}

void Advertisements::awake() { instance = this; }

void Advertisements::start() {
  const bool underAgeOfConsent = false;
  eng::services().consent.update(*this, underAgeOfConsent,
                                 [this](std::optional<std::string> e) { OnConsentInfoUpdated(std::move(e)); });
}

void Advertisements::OnConsentInfoUpdated(std::optional<std::string> consentError) {
  if (consentError) {
    eng::log(*consentError);
    return;
  }
  eng::services().consent.loadAndShowFormIfRequired(
      *this, [this](std::optional<std::string> e) { OnConsentFormDismissed(std::move(e)); });
}

void Advertisements::OnConsentFormDismissed(std::optional<std::string> formError) {
  if (formError) {
    eng::log(*formError);
    return;
  }
  if (eng::services().consent.canRequestAds())
    eng::services().ads.initialize(*this, [this](const eng::InitStatus& s) { OnAdaptersInitialized(s); });
}

void Advertisements::OnAdaptersInitialized(const eng::InitStatus& status) {
  // States other than 0 and 1 are passed over without a log line.
  for (auto& [name, adapter] : status.adapters) {
    if (adapter.state == 0) eng::log("Adapter: " + name + " not ready.");
    else if (adapter.state == 1) eng::log("Adapter: " + name + " is initialized.");
  }
}

void registerAdvertisements() { eng::TypeBuilder<Advertisements>("Advertisements"); }
