/*
 * Shows the notice in French or English, builds the link to the policy document and stores the
 * answer as 1 or 0. The constructor picks the link's base and start() completes it with the
 * language ending, so the link is usable only after start().
 */
#include "_privacyPolicy/Scripts/adsPrivacyPolicy.h"

#include "platform/engine/engine.h"
#include "platform/engine/registry.h"
#include "settings.h"

namespace {

// Changing this key would bring the notice back for people who have already answered.
constexpr const char* kAnswerKey = "ShowPersonalizedAds";

void putResource(const eng::Ref<eng::Text>& label, const char* resource) {
  auto text = eng::device().loadText(resource);
  // If the resource can't be loaded, the label keeps the text it had.
  if (auto* t = label.get(); t && text) t->text = *text;
}

}  // namespace

// A host with its own legal documents sets their base address; without one
// the notice opens the privacy page shipped with the app.
adsPrivacyPolicy::adsPrivacyPolicy()
    : privacyPolicyLink(*settings::legalUrl ? std::string(settings::legalUrl) + "/legal/new/Clinko" : "privacy") {}

void adsPrivacyPolicy::start() {
  bool french = eng::device().isFrench();
  // This test must match the constructor's, as the ending has to fit the base chosen there:
  // "privacy" becomes "privacy-fr.html" or "privacy.html". The ending is appended, so a second run
  // would add it twice.
  if (*settings::legalUrl) {
    privacyPolicyLink += french ? "Fr" : "En";
    privacyPolicyLink += ".pdf";
  } else {
    privacyPolicyLink += french ? "-fr.html" : ".html";
  }

  if (french) {
    if (auto* t = btn_yes.get()) t->text = "Continuer";
    if (auto* t = btn_no.get()) t->text = "Non";
  }
  putResource(txt_notice, french ? "txt_noticeFr" : "txt_noticeEn");
  putResource(txt_textNotice, french ? "txt_textFr" : "txt_textEn");

  // -1 stands for no stored answer, so a refusal, stored as 0, also hides the notice.
  if (eng::prefs().getInt(kAnswerKey, -1) != -1) gameObject().setActive(false);
}

void adsPrivacyPolicy::_showPrivacyPolicy() {
  if (eng::device().reachability() != eng::Reachability::NotReachable) eng::device().openUrl(privacyPolicyLink);
}

void adsPrivacyPolicy::_accept() { answer(1); }

void adsPrivacyPolicy::_refuse() { answer(0); }

void adsPrivacyPolicy::answer(int value) {
  eng::prefs().setInt(kAnswerKey, value);
  gameObject().setActive(false);
}

void registerAdsPrivacyPolicy() {
  eng::TypeBuilder<adsPrivacyPolicy>("adsPrivacyPolicy")
      .field<&adsPrivacyPolicy::txt_notice>("txt_notice")
      .field<&adsPrivacyPolicy::txt_textNotice>("txt_textNotice")
      .field<&adsPrivacyPolicy::btn_yes>("btn_yes")
      .field<&adsPrivacyPolicy::btn_no>("btn_no")
      .handler<&adsPrivacyPolicy::_showPrivacyPolicy>("_showPrivacyPolicy")
      .handler<&adsPrivacyPolicy::_accept>("_accept")
      .handler<&adsPrivacyPolicy::_refuse>("_refuse");
}
