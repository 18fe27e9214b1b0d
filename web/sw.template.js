// The page's service worker: every file of one build, kept in one cache named after the build, so the game
// opens offline and a new build replaces the old one whole. webapp.py fills in BUILD when the page is built.
const BUILD = @BUILD@;
const PREFIX = 'mealcourt-';
const CACHE = PREFIX + BUILD.version;
const SCOPE = new URL('./', self.location).href;
const FILES = new Set(BUILD.files.map((f) => new URL(f, SCOPE).href));

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');

// A file of this build, as the page has just fetched it: from the HTTP cache where it is there, else from the
// network, so a first visit downloads each file once. The cache may hold an older build's file, which its
// digest tells apart: that one comes again from the network, and a file that still is not this build's (a
// host half way through an update) fails the install, leaving the build before in charge.
async function fetchOfThisBuild(name) {
  const url = new URL(name, SCOPE);
  for (const cache of ['force-cache', 'reload']) {
    const response = await fetch(new Request(url, { cache }));
    if (!response.ok) throw new Error(`${name}: ${response.status}`);
    const kept = response.clone();
    if (hex(await crypto.subtle.digest('SHA-256', await response.arrayBuffer())) === BUILD.sha256[name]) return kept;
  }
  throw new Error(`${name} is not of build ${BUILD.version}`);
}

self.addEventListener('install', (event) => {
  // One fetch for the files that are one (the page at './' and as index.html).
  const byDigest = new Map();
  for (const name of BUILD.files) byDigest.set(BUILD.sha256[name], [...(byDigest.get(BUILD.sha256[name]) || []), name]);
  event.waitUntil(caches.open(CACHE)
    .then((cache) => Promise.all([...byDigest.values()].map((names) => fetchOfThisBuild(names[0])
      .then((response) => Promise.all(names.map((name, i) =>
        cache.put(new URL(name, SCOPE).href, i + 1 < names.length ? response.clone() : response)))))))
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
