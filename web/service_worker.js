// The page's files kept for playing offline. Each version (its files have
// content-hashed names) has a cache of its own, filled in the background
// when the browser finds a new worker; the new version takes over when no
// page of the old one is open, or when a page starts and sees it waiting
// (before the game runs, so never in the middle of a level).
const version = "@VERSION@";
const files = ["@FILES@"];
const cacheName = `ringfolio-${version}`;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files)));
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith("ringfolio-") && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// A starting page found this version waiting.
self.addEventListener("message", (event) => {
  if (event.data === "take-over") self.skipWaiting();
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    // The page's address may carry a query (?puzzle=...): it is the same page.
    const hit = await cache.match(request, { ignoreSearch: request.mode === "navigate" });
    return hit ?? fetch(request);
  })());
});
