// The page's side of Clinko, and the index of its modules. The engine calls
// in through Module.bridge, the object below (platform/web/web_backend.cpp
// calls its functions by the names in names.js); the page calls the engine
// through the exported clk_* functions (web/main.cpp). The build bundles
// this file and what it imports into the page's one script.
//
//   core.js     address, language, page texts, module state, failure, tasks
//   data.js     text resources: the start file, the content file, loadText, textComing
//   start.js    service worker, wasm, module creation, start steps
//   frames.js   the frame loop, run when the engine asks
//   stage.js    stage placement and scale, orientation, canvas size
//   ops.js      render ops into elements; turning pictures
//   draw.js     a node's picture, text and accessibility layers
//   focus.js    the focus taken by a panel that opens, given back when it closes
//   fit.js      shrinking labels to fit their boxes
//   input.js    pointer and key input
//   device.js   keyboard field, wake lock, vibration, URLs, model, log
//   speech.js   reading a card aloud with the device's own voices
//   lift.js     the row being typed into, lifted above the on-screen keyboard
//   alert.js    alert dialogs
//   storage.js  preferences in localStorage
//   session.js  the tab's session record in sessionStorage
//   history.js  one history entry per screen; the browser's Back
//   names.js    the names shared with the C++ side

import {app, language, params, showFatal} from './core.js';
import {loadText, textComing} from './data.js';
import {acquireWakeLock, deviceModel, keyboardClose, keyboardOpen, keyboardSetText, keyboardText, keyboardVisible, log,
        online,
        openUrl, appAddress, setKeepAwake, vibrate} from './device.js';
import {alertOpen, showAlert} from './alert.js';
import {frameCount} from './frames.js';
import './input.js';
import './lift.js';
import {lessMotion, present} from './ops.js';
import {historyAt, screenShown} from './history.js';
import {canSpeak, speak} from './speech.js';
import {sessionLoad, sessionSave} from './session.js';
import {canvasSize, orientation, requestOrientation, stageView} from './stage.js';
import {gameShown, start, startSteps, started} from './start.js';
import {prefsLoad, prefsSave, prefsSetAside} from './storage.js';

const bridge = {
  loadText,
  textComing,
  languageTag: () => language,
  deviceModel,
  orientation,
  requestOrientation,
  online,
  openUrl,
  appAddress,
  showAlert,
  vibrate,
  setKeepAwake,
  canSpeak,
  speak,
  keyboardOpen,
  keyboardText,
  keyboardSetText,
  keyboardVisible,
  keyboardClose,
  log,
  prefsLoad,
  prefsSetAside,
  prefsSave,
  present,
  sessionLoad,
  sessionSave,
  screenShown: (name) => {
    screenShown(name);
    if (name === 'game') gameShown();
  },
  reducedMotion: () => !!(lessMotion && lessMotion.matches),
  alertOpen,
  queryParam: (name) => params.get(name),
  canvasSize,
  randomSeed: () => crypto.getRandomValues(new Uint32Array(1))[0],
  showFatal,
  startSteps,
  started,
  // For tests and debugging: the stage's current geometry and the frames run.
  view: () => Object.assign(stageView(), {frames: frameCount(), historyAt: historyAt()}),
};
window.clinkoBridge = bridge;

document.addEventListener('visibilitychange', () => {
  const shown = document.visibilityState === 'visible';
  if (app.running) app.M._clk_visibility(shown ? 1 : 0);
  if (shown) acquireWakeLock();
});

start(bridge);
