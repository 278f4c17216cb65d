// sw.js - the page's service worker: keeps one build of the game in the cache so that it plays offline.
//
// dist.py writes the build's name and its files over the two lines below, so
// every build has a service worker of its own bytes, which is how browsers
// notice a new one. The page itself is asked of the network first, so an
// online visit always gets the newest build; the other files have names that
// change with their contents and come from the cache first. A new build's
// worker caches all its files, takes over at once and drops older builds.
const BUILD = "@BUILD@";
const FILES = @FILES@;
const CACHE = "korvane-" + BUILD;

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Past the browser's HTTP cache: what is cached is this build's own.
    await cache.addAll(FILES.map((file) => new Request(file, {cache: "reload"})));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith("korvane-") && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

async function PageFirstFromNetwork(request) {
  try {
    const answer = await fetch(request, {cache: "no-cache"});
    if (answer.ok) return answer;
  } catch (e) {
    // Offline: the cached page below.
  }
  const cache = await caches.open(CACHE);
  return (await cache.match(request, {ignoreSearch: true})) || (await cache.match("./")) || Response.error();
}

async function FromCacheFirst(request) {
  const cached = await caches.match(request, {cacheName: CACHE});
  return cached || fetch(request);
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(request.mode === "navigate" ? PageFirstFromNetwork(request) : FromCacheFirst(request));
});
