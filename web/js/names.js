// The names the page and the engine know each other by. BRIDGE lists the
// functions of Module.bridge that the web backend (platform/web/web_backend.cpp)
// calls by name; EXPORTS lists the entry points web/main.cpp exports, which
// the page calls as Module._<name> and the link exports (cmake/web.cmake reads
// them from here). tests/web/names.test.mjs compares both lists with the C++
// source, so that a name changed on one side only fails a test rather than
// a call in a player's browser.

export const BRIDGE = [
  'loadText',
  'textComing',
  'languageTag',
  'deviceModel',
  'orientation',
  'requestOrientation',
  'online',
  'openUrl',
  'appAddress',
  'showAlert',
  'vibrate',
  'setKeepAwake',
  'canSpeak',
  'speak',
  'keyboardOpen',
  'keyboardText',
  'keyboardSetText',
  'keyboardVisible',
  'keyboardClose',
  'log',
  'prefsLoad',
  'prefsSetAside',
  'prefsSave',
  'present',
  'sessionLoad',
  'sessionSave',
  'screenShown',
  'reducedMotion',
  'alertOpen',
  'queryParam',
  'canvasSize',
  'randomSeed',
  'showFatal',
  'startSteps',
  'started',
];

export const EXPORTS = [
  'clk_start_step',
  'clk_prepare_content',
  'clk_frame',
  'clk_next_frame',
  'clk_wake',
  'clk_pointer',
  'clk_resize',
  'clk_visibility',
  'clk_target_fps',
  'clk_back',
  'clk_enter',
];

// The render ops (platform/engine/render.cpp writes them, ops.js and draw.js
// apply them, tools/snapshot.mjs reads them): each op with its own fields,
// and the properties a set op may carry, by the layer of the node they
// draw. tests/native/engine_render_names_test.cpp checks that the renderer
// sends exactly these and that the page reads no other.
export const RENDER_OPS = {
  add: ['id', 'parent', 'name'],
  del: ['id'],
  order: ['id', 'kids'],
  set: ['id'],
};
export const RENDER_PROPS = {
  box: ['x', 'y', 'w', 'h', 'px', 'py', 'rot', 'sx', 'sy', 'av', 'alpha', 'clip'],
  picture: ['bg', 'sprite', 'fit', 'radius'],
  text: ['hasText', 'spans', 'fs', 'color', 'align', 'valign', 'bold', 'fitText'],
  aria: ['role', 'control', 'label', 'disabled'],
  name: ['name'],
};
