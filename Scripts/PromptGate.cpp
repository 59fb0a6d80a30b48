/*
 * Answers from the live scene whether a blocking prompt is open, asking the backend for an alert
 * first and then searching below the root; nothing is cached, so the answer holds only for the
 * moment of the call.
 */
#include "Scripts/PromptGate.h"

#include "Scripts/GameScript.h"
#include "Scripts/LeaveConfirm.h"
#include "_privacyPolicy/Scripts/adsPrivacyPolicy.h"
#include "platform/engine/engine.h"

bool blockingPromptShows() {
  if (eng::engine().backend().alertOpen()) return true;
  const eng::GameObject& root = eng::scene().root();
  // Only active objects are found: an answered notice is switched off.
  if (root.getInChildren<adsPrivacyPolicy>()) return true;
  if (auto* g = root.getInChildren<GameScript>(); g && g->nextPlayerToRead && g->nextPlayerToRead->alpha > 0)
    return true;
  if (auto* l = root.getInChildren<LeaveConfirm>(); l && l->shown()) return true;
  return false;
}
