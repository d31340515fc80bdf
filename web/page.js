// The page's side of the web build: the store's folder on IndexedDB (saved
// after every frame that committed, before that frame is shown), persistent
// storage, the loading bar, sound unlocked by the first touch, the page
// hidden and shown, a lost WebGL context, the back gesture, and the
// first-frame mark the start-up timing reads.

Module.ringfolioStorageReady = false;
Module.ringfolioSaves = 0;

// IndexedDB that neither opens nor saves within this long is given up on
// (the open) or reported and retried (a save).
var ringfolioIndexedDbPatienceMs = 3000;

// The note lies over the game's bottom edge: a tap on it puts it away.
function ringfolioNote(text) {
  var note = document.getElementById("note");
  if (!note) return;
  note.textContent = text + "  \u2715";
  note.style.display = "block";
  note.style.cursor = "pointer";
  note.onclick = function (event) {
    event.stopPropagation();
    note.style.display = "none";
  };
}

// One writer per origin. The tab holding the Web Lock "ringfolio-store"
// writes the store; another shows what was saved and the game's "open in
// another window" notice. Its "Play here" asks the holder, over a
// BroadcastChannel, to save and let go, waits for the lock, and reads
// IndexedDB afresh before the game writes anything. A browser without Web
// Locks lets every tab write, as before.
(function () {
  var name = "ringfolio-store";
  var channel = null;
  try {
    if (navigator.locks && window.BroadcastChannel) channel = new BroadcastChannel(name);
  } catch (error) {}
  // none: another tab's (or nobody's; only "Play here" asks for it);
  // held: ours; handing: ours until the last save lands; taking: ours,
  // IndexedDB being read; lost: taken from us by force (the browser's
  // tools can), so the game must let go at once, saving nothing more.
  var state = channel ? "none" : "held";
  var asked = false;   // another tab asked this one to let go
  var letGo = null;    // ends the callback that holds the lock
  var waiting = false; // a request for the lock is queued

  // The game looks again at once (its loop may sleep, the tab may be hidden).
  function tellGame() {
    if (Module.calledRun && Module._ringfolio_page_lock_changed) Module._ringfolio_page_lock_changed();
    ringfolioWake();
  }
  function holding() {
    return new Promise(function (resolve) { letGo = resolve; });
  }
  function free() {
    state = "none";
    asked = false;
    var end = letGo;
    letGo = null;
    if (end) end();
  }
  function lost() {
    state = "lost";
    letGo = null;
    tellGame();
  }
  if (channel) {
    channel.onmessage = function (event) {
      if (event.data !== "let-go" || state !== "held") return;
      asked = true;
      tellGame();
    };
  }

  Module.ringfolioLock = {
    // At start, before the store is read: ours if free. A tab closing or
    // reloading gives it up a moment after the next one asks, so a second look.
    atStart: function (then) {
      if (!channel) return then();
      var tries = 0, answered = false;
      function answer() {
        if (answered) return;
        answered = true;
        then();
      }
      (function look() {
        navigator.locks.request(name, { ifAvailable: true }, function (granted) {
          if (!granted) {
            if (++tries < 2) setTimeout(look, 400);
            else answer();
            return;
          }
          state = "held";
          var held = holding();
          answer();
          return held;
        }).catch(function (error) {
          if (answered) return lost();
          // No lock to be had (a sandboxed page): this tab is the only writer it knows of.
          console.error("Preferences store: the tabs' lock failed (" + error + ")");
          state = "held";
          answer();
        });
      })();
    },
    // The store may go to IndexedDB from this tab.
    mayWrite: function () { return state === "held" || state === "handing"; },
    held: function () { return state === "held"; },
    asked: function () { return (state === "held" && asked) || state === "lost"; },
    // The game let go: what it wrote reaches IndexedDB, then the lock goes.
    release: function () {
      if (state === "lost") state = "none";
      if (!channel || state !== "held") return;
      state = "handing";
      Module.ringfolioSaveNow();
      Module.ringfolioWhenSaved(free);
    },
    // "Play here": the holder is asked to let go; once the lock is ours the
    // folder is read again from IndexedDB, then the game takes the store.
    ask: function () {
      if (!channel) return;
      channel.postMessage("let-go");
      if (waiting || state !== "none") return;
      waiting = true;
      navigator.locks.request(name, function () {
        waiting = false;
        state = "taking";
        FS.syncfs(true, function (error) {
          if (error) {
            console.error("Preferences store: IndexedDB could not be read to take over (" + error + ")");
            free();
            return;
          }
          state = "held";
          asked = false;
          tellGame();
        });
        return holding();
      }).catch(lost);
    },
    // The game runs on a store in memory after all: other tabs may write.
    drop: function () { if (channel && state === "held") free(); },
  };
})();

Module.preRun = Module.preRun || [];

// The browser decodes the game's pictures, which come as lossless WebP
// files: the chapter cards in this page, decoded while the program loads
// and before it starts, and the levels' pictures and the tutorial's pages in
// a file fetched after the first menu frame. In place of each picture's file
// only a PNG header is written, so the game knows that each exists and its
// size; it draws a picture as a placeholder while it is on its way
// (Module.ringfolioPictureArriving, which starts the decoding once the file
// is here), then is handed its RGBA pixels and draws again. Decoded pixels
// are kept only a while after the game last asked for them: the compressed
// files stay, and are decoded again when needed.
(function () {
  var late = typeof ringfolioLate === "object" ? ringfolioLate : {};
  var root = "/usr/share/ringfolio/";
  var keepDecodedMs = 5000;
  var pictures = {};  // the game's path -> its file, and what is decoded of it
  Module.ringfolioContentArriving = !!late.file;
  Module.ringfolioFetchLate = function () {};
  function decode(base64) {
    var text = atob(base64);
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }
  function add(name, header, bytes) {
    pictures[root + name] = { header: header, bytes: bytes, pixels: null, decoding: false, failed: false, used: 0 };
  }
  (late.entries || []).forEach(function (entry) { add(entry[0], entry[3], null); });
  (late.early || []).forEach(function (entry) { add(entry[0], entry[2], decode(entry[1])); });
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    Object.keys(pictures).forEach(function (file) {
      FS.mkdirTree(file.slice(0, file.lastIndexOf("/")));
      FS.writeFile(file, decode(pictures[file].header));
    });
  });

  var sweeping = null;
  // Only what the game has asked for goes: what it asked for last 5 s ago.
  function sweep() {
    sweeping = null;
    var now = performance.now(), left = false;
    Object.keys(pictures).forEach(function (path) {
      var picture = pictures[path];
      if (picture.pixels && picture.used > 0 && now - picture.used >= keepDecodedMs) picture.pixels = null;
      if (picture.pixels && picture.used > 0) left = true;
    });
    if (left) sweeping = setTimeout(sweep, keepDecodedMs);
  }
  function used(picture) {
    picture.used = performance.now();
    if (picture.pixels && !sweeping) sweeping = setTimeout(sweep, keepDecodedMs);
  }
  function decodePicture(path, picture) {
    picture.decoding = true;
    return createImageBitmap(new Blob([picture.bytes], { type: "image/webp" }),
                             { premultiplyAlpha: "none", colorSpaceConversion: "none" }).then(function (bitmap) {
      var canvas;
      if (typeof OffscreenCanvas === "function") {
        canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      } else {
        canvas = document.createElement("canvas");
        canvas.width = bitmap.width;
        canvas.height = bitmap.height;
      }
      var context = canvas.getContext("2d", { willReadFrequently: true });
      context.drawImage(bitmap, 0, 0);
      picture.pixels = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
      picture.width = bitmap.width;
      picture.height = bitmap.height;
      bitmap.close();
    }).catch(function (error) {
      // The game reads the file instead, finds only the header and draws
      // its own picture in place of this one, saying why.
      console.error("The picture " + path + " does not decode (" + error + ")");
      picture.failed = true;
    }).then(function () {
      picture.decoding = false;
      if (picture.used > 0) used(picture);
      if (Module.calledRun) ringfolioWake();
    });
  }
  // The cards, while the program arrives; it starts once they are ready.
  var cards = (late.early || []).map(function (entry) {
    var path = root + entry[0];
    return decodePicture(path, pictures[path]);
  });
  var cardsReady = false;
  Promise.all(cards).then(function () { cardsReady = true; });
  Module.preRun.push(function () {
    if (cardsReady) return;
    addRunDependency("ringfolio-cards");
    Promise.all(cards).then(function () { removeRunDependency("ringfolio-cards"); });
  });

  Module.ringfolioPictureArriving = function (path) {
    var picture = pictures[path];
    if (!picture) return false;
    if (!picture.bytes) return true;
    used(picture);
    if (picture.pixels || picture.failed) return false;
    if (!picture.decoding) decodePicture(path, picture);
    return true;
  };
  Module.ringfolioArrivedPicture = function (path) {
    var picture = pictures[path];
    if (!picture || !picture.pixels) return null;
    used(picture);
    return picture;
  };
  // For the tests: how many pictures are held decoded.
  Module.ringfolioDecodedPictures = function () {
    return Object.keys(pictures).filter(function (path) { return !!pictures[path].pixels; }).length;
  };
  if (!late.file) return;

  var started = false, tries = 0;
  function fetchLate() {
    fetch(Module.locateFile(late.file, ""), { credentials: "same-origin" }).then(function (response) {
      if (!response.ok) throw new Error(late.file + ": " + response.status);
      return response.arrayBuffer();
    }).then(function (buffer) {
      var bytes = new Uint8Array(buffer);
      if (bytes.length !== late.size) throw new Error(late.file + ": " + bytes.length + " bytes of " + late.size);
      late.entries.forEach(function (entry) {
        pictures[root + entry[0]].bytes = bytes.subarray(entry[1], entry[1] + entry[2]);
      });
      Module.ringfolioContentArriving = false;
      Module.ringfolioLateArrived = performance.now();
      ringfolioWake();
    }).catch(function (error) {
      console.warn("The pictures have not arrived (" + error + "); trying again");
      setTimeout(fetchLate, Math.min(30000, 1000 * Math.pow(2, tries++)));
    });
  }
  Module.ringfolioFetchLate = function () {
    if (started) return;
    started = true;
    fetchLate();
  };
})();
function ringfolioStorageRefused(reason) {
  console.error("Preferences store: IndexedDB refused (" + reason + "); progress lasts until the page closes");
  ringfolioNote("This browser is not keeping saved progress: it lasts until the page closes.");
  Module.ringfolioLock.drop();
}

// /data comes back from IndexedDB before the game starts; an IndexedDB that
// does not answer must not keep the loading bar up for ever.
function ringfolioOpenStorage() {
  FS.mkdir("/data");
  // IDBFS asserts on a missing IndexedDB, and an assert aborts the whole
  // program even when the error reaches our callback: ask first.
  var available = false;
  try { available = !!(window.indexedDB || window.webkitIndexedDB || window.mozIndexedDB); } catch (error) {}
  if (!available) {
    ringfolioStorageRefused("this browser has no IndexedDB");
    return;
  }
  try {
    FS.mount(IDBFS, {}, "/data");
  } catch (error) {
    ringfolioStorageRefused("cannot mount it: " + error);
    return;
  }
  addRunDependency("ringfolio-store");
  var answered = false;
  var timer = setTimeout(function () {
    answered = true;
    ringfolioStorageRefused("it did not open within " + ringfolioIndexedDbPatienceMs / 1000 + " s");
    removeRunDependency("ringfolio-store");
  }, ringfolioIndexedDbPatienceMs);
  Module.ringfolioLock.atStart(function () { FS.syncfs(true, function (error) {
    // Too late: the game already runs on a store in memory, which a late
    // answer must not change under it.
    if (answered) return;
    answered = true;
    clearTimeout(timer);
    if (error) {
      ringfolioStorageRefused(error);
    } else {
      Module.ringfolioStorageReady = true;
      // What the last visit left, for the page's own tests.
      Module.ringfolioRestored = FS.readdir("/data").filter(function (name) { return name[0] !== "."; });
    }
    removeRunDependency("ringfolio-store");
  }); });
}
Module.preRun.push(ringfolioOpenStorage);

// Saving: after a frame whose commit wrote, the game asks for a save and
// holds that frame back until the save is in IndexedDB (one IDBFS sync, one
// transaction: all of the folder or none). One save runs at a time; commits
// made meanwhile go in the next. A save that fails, or has not answered
// within the patience, puts the game's "not being saved" strip up (the
// frame is shown then, with the strip) and is retried; a late answer still
// counts. Nothing is ever skipped: every request is covered by a later save.
(function () {
  var wanted = 0;       // saves asked for (one per committing frame)
  var durable = 0;      // the latest request known to be in IndexedDB
  var running = null;   // the save in flight: { covers, started, timer }
  var trouble = false;  // the last save failed or did not answer
  var retryTimer = null;
  var askedToPersist = false;
  Module.ringfolioSaveMs = [];  // each save's time from start to answer

  // The game may sleep (nothing moves): it is woken to put its strip up or
  // take it down.
  function fail(reason) {
    if (!trouble) {
      console.error("Preferences store: IndexedDB did not take the save (" + reason + "); retrying");
      trouble = true;
      ringfolioWake();
    }
    answerWaiters();
  }

  var whenSaved = [];   // called once every save asked for has landed (or failed)

  function answerWaiters() {
    var waiters = whenSaved;
    whenSaved = [];
    waiters.forEach(function (waiter) { waiter(); });
  }

  function start() {
    // Another tab writes now: whatever this one still has must not land on top.
    if (!Module.ringfolioLock.mayWrite()) return;
    if (!Module.ringfolioStorageReady || running || retryTimer || durable >= wanted) return;
    var save = { covers: wanted, started: performance.now() };
    running = save;
    save.timer = setTimeout(function () {
      if (running !== save) return;
      running = null;
      fail("no answer within " + ringfolioIndexedDbPatienceMs / 1000 + " s");
      start();
    }, ringfolioIndexedDbPatienceMs);
    FS.syncfs(false, function (error) {
      clearTimeout(save.timer);
      if (running === save) running = null;
      if (error) {
        fail(error);
        // A full quota answers at once: try again in a moment, not every frame.
        if (!retryTimer) retryTimer = setTimeout(function () { retryTimer = null; start(); }, 1000);
        return;
      }
      Module.ringfolioSaveMs.push(performance.now() - save.started);
      Module.ringfolioSaves++;
      if (save.covers > durable) durable = save.covers;
      if (durable >= wanted) answerWaiters();
      if (trouble && !running) {
        trouble = false;
        console.info("Preferences store: saving to IndexedDB again");
        ringfolioWake();
      }
      start();
    });
  }

  // The game's frame committed something: save it now.
  Module.ringfolioSaveNow = function () {
    if (!Module.ringfolioLock.mayWrite()) return;
    wanted++;
    if (!askedToPersist) {
      askedToPersist = true;
      ringfolioAskToPersist();
    }
    start();
  };
  // True while the last frame's commits are on their way to IndexedDB (the
  // game holds that frame back meanwhile).
  Module.ringfolioSavePending = function () { return !trouble && durable < wanted && Module.ringfolioLock.mayWrite(); };
  // Once everything asked for is in IndexedDB, or saving is in trouble.
  Module.ringfolioWhenSaved = function (then) {
    if (trouble || durable >= wanted || !Module.ringfolioStorageReady) return then();
    whenSaved.push(then);
  };
  // True while saves fail or do not answer: the game shows its strip.
  Module.ringfolioSaveTrouble = function () { return trouble; };
  // Anything not yet saved goes now: the page may be closing.
  Module.ringfolioSaveAll = start;
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState !== "hidden") return;
    if (Module.calledRun && Module._ringfolio_page_going_hidden && Module.ringfolioLock.mayWrite() &&
        Module._ringfolio_page_going_hidden()) {
      wanted++;
    }
    start();
  });
  window.addEventListener("pagehide", start);
})();

// Browsers may clear a site's storage under pressure (or after days unused)
// unless asked to keep it; the answer decides what Settings says.
// Module.ringfolioStorageKept: undefined until answered, then true or false.
function ringfolioAskToPersist() {
  var storage = navigator.storage;
  if (!storage || !storage.persist) {
    Module.ringfolioStorageKept = false;
    return;
  }
  storage.persisted().then(function (kept) {
    return kept || storage.persist();
  }).then(function (kept) {
    Module.ringfolioStorageKept = !!kept;
  }, function () {
    Module.ringfolioStorageKept = false;
  });
}

// The loading bar: the wasm and the packed files, each by its share of the
// bytes (sizes from the packing; unpacked, the data's own count alone). The
// wasm still compiles while it streams in.
(function () {
  var sizes = typeof ringfolioSizes === "object" ? ringfolioSizes : {};
  var wasmSize = sizes["ringfolio.wasm"] || 0, dataSize = sizes["ringfolio.data"] || 0;
  var wasmDone = 0, dataShare = 0;
  function show() {
    var bar = document.querySelector("#loading > div");
    var share = wasmSize + dataSize > 0 ? (wasmDone + dataShare * dataSize) / (wasmSize + dataSize) : dataShare;
    if (bar) bar.style.width = Math.max(4, Math.min(100, 100 * share)) + "%";
  }
  Module.setStatus = function (text) {
    var match = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
    if (!match) return;
    dataShare = match[1] / match[2];
    show();
  };
  if (!wasmSize || !window.WebAssembly || !WebAssembly.instantiateStreaming || !window.TransformStream) return;
  Module.instantiateWasm = function (imports, receive) {
    var url = Module.locateFile("ringfolio.wasm", "");
    fetch(url, { credentials: "same-origin" }).then(function (response) {
      if (!response.ok) throw new Error(url + ": " + response.status);
      var counted = response.body.pipeThrough(new TransformStream({
        transform: function (chunk, controller) {
          wasmDone += chunk.length;
          show();
          controller.enqueue(chunk);
        },
      }));
      return WebAssembly.instantiateStreaming(
        new Response(counted, { headers: { "Content-Type": "application/wasm" } }), imports);
    }).then(function (result) {
      receive(result.instance, result.module);
    }, function (error) {
      console.error("The game's code did not load: " + error);
      ringfolioNote("The game could not load. Check the connection and reload the page.");
    });
    return {};
  };
})();

Module.ringfolioFirstFrame = function (scene) {
  window.ringfolioFirstFrame = { ms: performance.now(), scene: scene };
  var loading = document.getElementById("loading");
  if (loading) loading.remove();
  Module.ringfolioFetchLate();
  ringfolioRegisterWorker();
};

// Offline play and installing: the service worker keeps this version's
// files. Registered once the menu shows, so its downloads never slow the
// start; the packed page only (an unpacked one has no worker to register).
function ringfolioRegisterWorker() {
  if (!navigator.serviceWorker || typeof ringfolioFiles !== "object" || !ringfolioFiles["ringfolio.wasm"]) return;
  navigator.serviceWorker.register("service_worker.js").catch(function (error) {
    console.warn("No offline play: the service worker did not register (" + error + ")");
  });
}

// A newer version that finished installing while an older page ran takes
// over when a page starts, before the game runs (never inside a level): the
// page asks it to and loads again.
(function () {
  var workers = navigator.serviceWorker;
  if (!workers || !workers.controller) return;
  workers.getRegistration().then(function (registration) {
    if (!registration || !registration.waiting || window.ringfolioFirstFrame) return;
    workers.addEventListener("controllerchange", function () {
      if (!window.ringfolioFirstFrame) location.reload();
    });
    registration.waiting.postMessage("take-over");
  });
})();

// Every frame put on screen (the tests count them).
Module.ringfolioFramesDrawn = 0;
Module.ringfolioFrameDrawn = function () { Module.ringfolioFramesDrawn++; };

// The screen's safe area (a notch, a home bar: the page asks for the whole
// screen with viewport-fit=cover), read from a probe padded by the CSS
// env() insets and clipped to the canvas, which may not reach the edges.
// Read again only when the page's shape changes: the game asks every frame,
// and reading styles and boxes four times a frame was most of an idle
// page's own work.
(function () {
  var probe = null;
  var padding = { top: "paddingTop", bottom: "paddingBottom", left: "paddingLeft", right: "paddingRight" };
  var known = null;
  function measure() {
    if (!probe) {
      probe = document.createElement("div");
      probe.style.cssText = "position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;" +
        "padding-top:env(safe-area-inset-top,0px);padding-bottom:env(safe-area-inset-bottom,0px);" +
        "padding-left:env(safe-area-inset-left,0px);padding-right:env(safe-area-inset-right,0px)";
      document.body.appendChild(probe);
    }
    var style = getComputedStyle(probe);
    var canvas = Module.canvas;
    var box = canvas ? canvas.getBoundingClientRect() : null;
    var insets = {};
    Object.keys(padding).forEach(function (edge) {
      var inset = parseFloat(style[padding[edge]]) || 0;
      if (!box) {
        insets[edge] = inset;
        return;
      }
      var covered = edge === "top" ? inset - box.top
        : edge === "bottom" ? box.bottom - (window.innerHeight - inset)
        : edge === "left" ? inset - box.left
        : box.right - (window.innerWidth - inset);
      var side = edge === "top" || edge === "bottom" ? box.height : box.width;
      insets[edge] = Math.max(0, Math.min(covered, side / 3));
    });
    // Kept once the canvas has its place; before that, asked again.
    if (box && box.width > 0 && box.height > 0) known = insets;
    return insets;
  }
  function forget() { known = null; }
  window.addEventListener("resize", forget);
  window.addEventListener("orientationchange", forget);
  if (window.visualViewport) window.visualViewport.addEventListener("resize", forget);
  // The canvas moved or resized by the page's own layout.
  if (window.ResizeObserver && Module.canvas) new ResizeObserver(forget).observe(Module.canvas);
  Module.ringfolioSafeInset = function (edge) { return (known || measure())[edge]; };
})();

// Sound through Web Audio (src/frontend/web_audio.cpp). A sound effect is
// handed over whole and starts at once. The music is composed in the game a
// second at a time and scheduled back to back, a little over a second
// ahead, so the page wakes for it about once a second. Each voice has its
// gain, each group ("Sound", "Music") another, so volumes change at once.
Module.ringfolioAudio = (function () {
  var context = null;
  var groups = {};
  var voices = new Map();  // id -> { gain, volume, muted, sources, stream }
  var timer = 0;
  var chunkSeconds = 1;
  var aheadSeconds = 1.5;   // scheduled this far ahead after a refill
  var refillSeconds = 0.6;  // refilled when less than this is left
  var leadSeconds = 0.03;   // a new stream's first block starts this late

  function group(name) {
    if (!groups[name]) {
      groups[name] = context.createGain();
      groups[name].connect(context.destination);
    }
    return groups[name];
  }
  function voice(id, volume, name, stream) {
    var gain = context.createGain();
    gain.gain.value = volume;
    gain.connect(group(name));
    var entry = { gain: gain, volume: volume, muted: false, sources: new Set(), stream: stream, next: 0 };
    voices.set(id, entry);
    return entry;
  }
  function start(entry, buffer, loop, when, id) {
    var source = context.createBufferSource();
    source.buffer = buffer;
    source.loop = loop;
    source.connect(entry.gain);
    entry.sources.add(source);
    source.onended = function () {
      entry.sources.delete(source);
      source.disconnect();
      if (!entry.stream && entry.sources.size === 0 && voices.get(id) === entry) {
        voices.delete(id);
        entry.gain.disconnect();
      }
    };
    source.start(when);
  }
  function end(id) {
    var entry = voices.get(id);
    if (!entry) return;
    voices.delete(id);
    entry.sources.forEach(function (source) {
      try { source.stop(); } catch (error) {}
      source.disconnect();
    });
    entry.gain.disconnect();
  }
  // One block of a stream from the game, after what is scheduled; false
  // once the stream has ended.
  function render(id, entry) {
    var frames = Math.round(chunkSeconds * context.sampleRate);
    var pointer = Module._ringfolio_audio_render(id, frames);
    if (!pointer) {
      entry.stream = false;
      if (entry.sources.size === 0) end(id);
      return false;
    }
    var buffer = context.createBuffer(1, frames, context.sampleRate);
    buffer.copyToChannel(HEAPF32.subarray(pointer >> 2, (pointer >> 2) + frames), 0);
    start(entry, buffer, false, entry.next / context.sampleRate, id);
    entry.next += frames;
    return true;
  }
  // Tops every stream up; then sleeps until one runs low. A suspended
  // context's clock stands still: nothing to do until it runs again.
  function pump() {
    if (timer) clearTimeout(timer);
    timer = 0;
    if (!context) return;
    var rate = context.sampleRate, now = context.currentTime, wait = Infinity;
    voices.forEach(function (entry, id) {
      if (!entry.stream) return;
      // Fallen behind (the page was busy for longer than what was left):
      // what comes next starts a moment from now, not in the past.
      if (entry.next / rate < now + 0.005) entry.next = Math.ceil((now + leadSeconds) * rate);
      if (entry.next / rate - now < refillSeconds) {
        while (entry.next / rate - now < aheadSeconds && render(id, entry)) {}
      }
      if (entry.stream) wait = Math.min(wait, entry.next / rate - now - refillSeconds);
    });
    if (isFinite(wait) && context.state === "running")
      timer = setTimeout(pump, Math.max(50, wait * 1000));
  }

  return {
    // The page's sample rate, or 0 without Web Audio.
    open: function () {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return 0;
      try {
        context = new Context({ latencyHint: "interactive" });
      } catch (error) {
        console.warn("No sound: " + error);
        return 0;
      }
      context.onstatechange = pump;
      return context.sampleRate;
    },
    close: function () {
      if (!context) return;
      Array.from(voices.keys()).forEach(end);
      if (timer) clearTimeout(timer);
      timer = 0;
      context.close();
      context = null;
      groups = {};
    },
    context: function () { return context; },
    play: function (id, samples, rate, volume, loop, name) {
      var buffer;
      try {
        buffer = context.createBuffer(1, samples.length, rate);
      } catch (error) {
        return;  // a rate the browser does not take: silent
      }
      buffer.copyToChannel(samples, 0);
      start(voice(id, volume, name, false), buffer, loop, 0, id);
    },
    stream: function (id, volume, name) {
      voice(id, volume, name, true);
      pump();
    },
    stop: end,
    mute: function (id, muted) {
      var entry = voices.get(id);
      if (!entry) return;
      entry.muted = muted;
      entry.gain.gain.value = muted ? 0 : entry.volume;
    },
    group: function (name, gain) { group(name).gain.value = gain; },
    // For the page's tests: how far ahead each stream is scheduled, in seconds.
    ahead: function () {
      var times = [];
      voices.forEach(function (entry) {
        if (entry.stream) times.push(entry.next / context.sampleRate - context.currentTime);
      });
      return times;
    },
  };
})();

// Sound: browsers start it only inside a touch's or click's handler, and a
// phone call or another app may suspend it later; every touch tries again.
// While the page is hidden it is suspended on purpose.
function ringfolioAudioContext() {
  return Module.ringfolioAudio.context();
}
(function () {
  function resume() {
    var context = ringfolioAudioContext();
    if (context && context.state !== "running" && document.visibilityState !== "hidden") context.resume();
  }
  ["touchend", "click", "pointerup", "mousedown", "keydown"].forEach(function (type) {
    window.addEventListener(type, resume, true);
  });
  document.addEventListener("visibilitychange", function () {
    var context = ringfolioAudioContext();
    if (!context) return;
    if (document.visibilityState === "hidden") context.suspend();
    else resume();
  });
})();

// The page hidden: the game draws nothing and its time stands still.
Module.ringfolioPageHidden = function () { return document.visibilityState === "hidden"; };
// Shown again, or the GL context back: the game draws at once, though
// nothing in it changed (what the canvas showed may be gone).
function ringfolioWake() {
  if (Module._ringfolio_page_wake) Module._ringfolio_page_wake();
}
document.addEventListener("visibilitychange", function () {
  if (document.visibilityState !== "hidden") ringfolioWake();
});

// A lost WebGL context (the GPU reset, the tab long in the background): the
// default would be to give it up; asking for it back lets the game rebuild
// every texture and program once it returns.
(function () {
  var canvas = Module.canvas;
  Module.ringfolioGlLost = false;
  Module.ringfolioGlRestored = false;
  if (!canvas) return;
  canvas.addEventListener("webglcontextlost", function (event) {
    event.preventDefault();
    console.warn("WebGL context lost; waiting for it to come back");
    Module.ringfolioGlLost = true;
  });
  canvas.addEventListener("webglcontextrestored", function () {
    Module.ringfolioGlLost = false;
    Module.ringfolioGlRestored = true;
    ringfolioWake();
  });
})();

// The phone's back gesture becomes the Escape key, and the page stays.
(function () {
  if (!window.history || !history.pushState) return;
  history.pushState({ ringfolio: true }, "");
  window.addEventListener("popstate", function () {
    ["keydown", "keyup"].forEach(function (type) {
      window.dispatchEvent(new KeyboardEvent(type, { key: "Escape", code: "Escape", keyCode: 27, which: 27, bubbles: true }));
    });
    history.pushState({ ringfolio: true }, "");
  });
})();

// The clipboard for progress codes: the browser's where it lets the page,
// else a box on the page to copy the code from or paste one into.
(function () {
  function answer(request, text) {
    Module.ccall("ringfolio_clipboard_text", null, ["number", "string"], [request, text]);
  }
  function box(request, text) {
    var cover = document.createElement("div");
    cover.id = "ringfolio-code-box";
    cover.style.cssText = "position:fixed;inset:0;background:rgba(10,12,16,0.7);display:flex;" +
      "align-items:center;justify-content:center;z-index:10;font:18px sans-serif";
    var panel = document.createElement("div");
    panel.style.cssText = "background:#fcf8ef;border-radius:12px;padding:18px;width:min(90vw,420px);color:#222";
    var caption = document.createElement("p");
    caption.textContent = request ? "Paste your progress code here." : "Copy this progress code and keep it.";
    var field = document.createElement("textarea");
    field.rows = 5;
    field.style.cssText = "width:100%;box-sizing:border-box;font:14px monospace";
    field.value = text || "";
    // Typing here is not the game's.
    ["keydown", "keyup", "keypress"].forEach(function (type) {
      field.addEventListener(type, function (event) { event.stopPropagation(); });
    });
    var buttons = document.createElement("div");
    buttons.style.cssText = "display:flex;gap:12px;justify-content:flex-end;margin-top:12px";
    function button(label, action) {
      var b = document.createElement("button");
      b.textContent = label;
      b.style.cssText = "font:18px sans-serif;padding:8px 18px";
      b.addEventListener("click", function () { cover.remove(); action(); });
      buttons.appendChild(b);
    }
    if (request) {
      button("Cancel", function () { answer(request, null); });
      button("Restore", function () { answer(request, field.value); });
    } else {
      button("Done", function () {});
    }
    panel.append(caption, field, buttons);
    cover.appendChild(panel);
    document.body.appendChild(cover);
    field.focus();
    if (!request) field.select();
  }
  Module.ringfolioCopyText = function (text) {
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).catch(function () { box(0, text); });
    } else {
      box(0, text);
    }
    return true;
  };
  Module.ringfolioReadText = function (request) {
    if (navigator.clipboard && navigator.clipboard.readText) {
      navigator.clipboard.readText().then(function (text) { answer(request, text); },
                                          function () { box(request, ""); });
    } else {
      box(request, "");
    }
  };
})();
