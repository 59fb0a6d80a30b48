// The consent start-up: brings the user-consent information up to date,
// lets the consent service show its form when it needs one and, when
// advertising requests may be made, initialises the advertising service and
// logs each adapter's readiness. Nothing loads or shows an advertisement.
#pragma once

#include <optional>
#include <string>

#include "platform/engine/services.h"
#include "platform/engine/widgets.h"

class Advertisements : public eng::Component {
 public:
  static Advertisements* instance;

  Advertisements() = default;
  Advertisements(const Advertisements& other) : eng::Component(other) {}
  ~Advertisements() override;

  void awake() override;
  void start() override;

 private:
  // The services call these back on a later frame, and only while this
  // component exists.
  void OnConsentInfoUpdated(std::optional<std::string> consentError);
  void OnConsentFormDismissed(std::optional<std::string> formError);
  void OnAdaptersInitialized(const eng::InitStatus& status);
};

void registerAdvertisements();
