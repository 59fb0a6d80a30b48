// The preference store in localStorage, under one key: read, written whole,
// and set aside under a second key when the engine finds it broken. A
// browser that refuses storage (private mode, full) reads as empty and
// fails the write, and the engine keeps its preferences in memory.

const PREFS_KEY = 'clinko.prefs';

export function prefsLoad() {
  try {
    return window.localStorage.getItem(PREFS_KEY);
  } catch (e) {
    return null;
  }
}

export function prefsSetAside() {
  try {
    const text = window.localStorage.getItem(PREFS_KEY);
    if (text !== null) window.localStorage.setItem(PREFS_KEY + '.broken', text);
  } catch (e) {
    // blocked, or full: the next save overwrites it
  }
}

export function prefsSave(text) {
  try {
    window.localStorage.setItem(PREFS_KEY, text);
    return true;
  } catch (e) {
    return false;  // blocked, or full
  }
}
