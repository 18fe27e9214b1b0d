// The page's service worker: every file of one build, kept in one cache named after the build, so the game
// opens offline and a new build replaces the old one whole. webapp.py fills in BUILD when the page is built.
const BUILD = @BUILD@;
const PREFIX = 'mealcourt-';
const CACHE = PREFIX + BUILD.version;
const SCOPE = new URL('./', self.location).href;
const FILES = new Set(BUILD.files.map((f) => new URL(f, SCOPE).href));

self.addEventListener('install', (event) => {
  // 'reload' skips the HTTP cache: an older build's file must never end up in this build's cache.
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(BUILD.files.map((f) => new Request(new URL(f, SCOPE), { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith(PREFIX) && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  // ?scene=... and ?autoplay open the same page: the build's files are matched without their query.
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  const navigation = request.mode === 'navigate' && url.href.startsWith(SCOPE);
  const ours = FILES.has(url.href);
  // Anything that is not this build's (other pages, other sites) goes by as if there were no worker.
  if (!ours && !navigation) return;
  const cached = (key) => caches.open(CACHE).then((cache) => cache.match(key));
  const network = () => fetch(request).catch((error) => {
    if (!navigation) throw error;
    return cached(new URL('index.html', SCOPE).href).then((page) => page || Promise.reject(error));
  });
  event.respondWith(ours ? cached(url.href).then((hit) => hit || network()) : network());
});
