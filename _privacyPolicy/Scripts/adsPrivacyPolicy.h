// The first-run privacy notice: notice and body text in the device's
// language, a link to the privacy-policy document and two answers. Shown at
// every start until it has been answered once; the answer is stored under
// "ShowPersonalizedAds".
#pragma once

#include <string>

#include "platform/engine/widgets.h"

class adsPrivacyPolicy : public eng::Component {
 public:
  eng::Ref<eng::Text> txt_notice;
  eng::Ref<eng::Text> txt_textNotice;
  eng::Ref<eng::Text> btn_yes;
  eng::Ref<eng::Text> btn_no;

  adsPrivacyPolicy();
  void start() override;

  // ---- handlers ----
  void _showPrivacyPolicy();
  void _accept();
  void _refuse();

 private:
  std::string privacyPolicyLink;
  void answer(int value);
};

void registerAdsPrivacyPolicy();
