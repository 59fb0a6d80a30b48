// Reading a card aloud with the device's own speech synthesis. Only voices
// the device holds itself are used (a voice that reads over the network is
// passed over), so nothing of the game leaves the device.

import {wake} from './frames.js';

const synth = window.speechSynthesis;

function voiceFor(lang) {
  if (!synth || !window.SpeechSynthesisUtterance) return null;
  const want = lang.toLowerCase();
  return synth.getVoices().find((v) => v.localService !== false && v.lang.toLowerCase().split(/[-_]/)[0] === want) ||
         null;
}

export const canSpeak = (lang) => !!voiceFor(lang);

export function speak(text, lang) {
  const voice = voiceFor(lang);
  if (!voice) return;
  const u = new SpeechSynthesisUtterance(text);
  u.voice = voice;
  u.lang = voice.lang;
  synth.cancel();
  synth.speak(u);
}

// Browsers often list their voices only after the page first asks: the
// engine then looks again whether the speaker control can show.
if (synth && synth.addEventListener) synth.addEventListener('voiceschanged', wake);
