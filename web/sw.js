// The site kept for use without a network: once the page has been visited,
// every file of the site (both programs, the terminal, the sources shown
// beside the steps) is kept in a cache of this version's, and served from
// there, the network asked only for what the cache lacks. A new version of
// the site comes with a new version of this file, whose cache replaces the
// old ones. The build fills in the version and the files.
const VERSION = "version of the site";
const FILES = ["files of the site"];
const CACHE = `linkedlists-${VERSION}`;

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(FILES))
      .then(() => self.skipWaiting())
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((keys) =>
        Promise.all(
          keys
            .filter((key) => key.startsWith("linkedlists-") && key !== CACHE)
            .map((key) => caches.delete(key))
        )
      )
      .then(() => self.clients.claim())
  );
});

self.addEventListener("fetch", (event) => {
  const { request } = event;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    (async () => {
      const cache = await caches.open(CACHE);
      // The page with its address's query (?program=NAME) is the page.
      const kept = await cache.match(request, { ignoreSearch: request.mode === "navigate" });
      return kept ?? fetch(request);
    })()
  );
});
