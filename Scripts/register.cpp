/*
 * Gathers the registration of the game's component types in one call, to be made before a scene
 * that names them is loaded. Each function called here belongs to one script and enters its types,
 * with the fields and handlers a scene may refer to, in the engine's registry.
 */
#include "Scripts/register.h"

#include "Scripts/ButtonActions.h"
#include "Scripts/CardTimer.h"
#include "Scripts/CardNote.h"
#include "Scripts/CategoriesPanelScript.h"
#include "Scripts/CellScript.h"
#include "Scripts/ForceLandscape.h"
#include "Scripts/GameMarkers.h"
#include "Scripts/GameScript.h"
#include "Scripts/LabelComponents.h"
#include "Scripts/LeaveConfirm.h"
#include "Scripts/PlayerSheet.h"
#include "Scripts/ReadAloud.h"
#include "Scripts/RosterRows.h"
#include "Scripts/TableMode.h"
#include "Scripts/RuleFieldSize.h"
#include "Scripts/RulesPanel.h"
#include "Scripts/Screens.h"
#include "Scripts/SessionKeeper.h"
#include "Scripts/TableScript.h"
#include "Scripts/TextFieldScript.h"
#include "Scripts/bottleHint.h"
#include "Scripts/textScript.h"
#include "Scripts/translatedLabel.h"
#include "_ads/Advertisements.h"
#include "_privacyPolicy/Scripts/adsPrivacyPolicy.h"
#include "platform/engine/types.h"

void registerGameTypes() {
  // Stands before the guard, so it runs on every call, and ahead of game types that build on
  // engine ones, as TextFieldScript does on eng::InputField.
  eng::registerEngineTypes();
  static bool done = false;
  // The benchmarks call this for each app they set up; from the second call on, the game's types
  // are left as they are.
  if (done) return;
  done = true;
  registerGameScript();
  registerPlayerSheet();
  registerCardNote();
  registerCellScript();
  registerTextFieldScript();
  registerTextScript();
  registerTableScript();
  registerButtonActions();
  registerCategoriesPanelScript();
  registerLabelComponents();
  registerAdsPrivacyPolicy();
  registerAdvertisements();
  registerForceLandscape();
  registerTranslatedLabel();
  registerBottleHint();
  registerLeaveConfirm();
  registerScreens();
  registerSessionKeeper();
  registerRulesInForcePanel();
  registerGameMarkers();
  registerReadAloud();
  registerTableMode();
  registerCardTimer();
  registerRuleFieldSize();
  registerRosterRows();
}
