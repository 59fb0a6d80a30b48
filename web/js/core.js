// What every part of the page shares: the address's parameters, the
// player's language and the page's own few texts, the stage and loading
// elements, the module's state (its object once created, whether the game
// runs), the one way out when something fails, and the task queue the page
// uses to keep its work in short tasks.

export const params = new URLSearchParams(location.search);
const langParam = params.get('lang');
export const language = langParam === 'fr' || langParam === 'en' ? langParam : navigator.language || 'en';
export const french = language.split(/[-_]/)[0].toLowerCase() === 'fr';
document.documentElement.lang = french ? 'fr' : 'en';

export const TEXT = french ? {
  loading: 'Chargement…',
  loadFailed: 'Clinko n’a pas pu se charger. Vérifiez votre connexion et rechargez la page.',
  crashed: 'Clinko s’est arrêté à cause d’une erreur. Rechargez la page.',
  ok: 'OK',
  entry: 'Saisie de texte',
} : {
  loading: 'Loading…',
  loadFailed: 'Clinko could not load. Check your connection and reload.',
  crashed: 'Clinko stopped because of an error. Reload the page.',
  ok: 'OK',
  entry: 'Text entry',
};

// A data file's or a picture's name, as the page accepts it in an address.
export const PLAIN_NAME = /^[A-Za-z0-9_-]{1,64}$/;

export const stage = document.getElementById('stage');
export const loading = document.getElementById('loading');
loading.textContent = TEXT.loading;

// M: the module; its clk_* functions once main has run. running: main
// loaded the scene and nothing has failed since.
export const app = {M: null, running: false, failed: false};

export function showFatal(message) {
  app.running = false;
  app.failed = true;
  loading.hidden = true;
  stage.hidden = true;
  let box = document.querySelector('.fatal');
  if (!box) {
    box = document.createElement('p');
    box.className = 'fatal';
    box.setAttribute('role', 'alert');
    document.body.appendChild(box);
  }
  box.textContent = message;
}

export function fail(reason) {
  if (app.failed) return;
  console.error('Clinko:', reason);
  showFatal(app.running ? TEXT.crashed : TEXT.loadFailed);
}

// A failure inside the engine leaves it in no state to go on.
export function guard(fn) {
  try {
    fn();
  } catch (e) {
    fail(e);
  }
}

// Runs fn in a task of its own, at once after those already waiting: a
// message, which no timer clamping delays.
const tasks = [];
const taskChannel = new MessageChannel();
taskChannel.port1.onmessage = () => tasks.shift()();
export function nextTask(fn) {
  tasks.push(fn);
  taskChannel.port2.postMessage(0);
}

// The promise of fn(), started in a task of its own.
export function later(fn) {
  return new Promise((resolve, reject) => nextTask(() => fn().then(resolve, reject)));
}
