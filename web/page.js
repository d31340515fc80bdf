// The page's side of the web build: the store's folder on IndexedDB (saved
// soon after every commit that wrote and when the page is hidden), the
// loading bar, sound unlocked by the first touch, the back gesture, and the
// first-frame mark the start-up timing reads.

Module.ringfolioStorageReady = false;
Module.ringfolioSaves = 0;

function ringfolioNote(text) {
  var note = document.getElementById("note");
  if (!note) return;
  note.textContent = text;
  note.style.display = "block";
}

Module.preRun = Module.preRun || [];
function ringfolioStorageRefused(reason) {
  console.error("Preferences store: IndexedDB refused (" + reason + "); progress lasts until the page closes");
  ringfolioNote("This browser is not keeping saved progress: it lasts until the page closes.");
}

Module.preRun.push(function () {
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
  FS.syncfs(true, function (error) {
    if (error) {
      ringfolioStorageRefused(error);
    } else {
      Module.ringfolioStorageReady = true;
      // What the last visit left, for the page's own tests.
      Module.ringfolioRestored = FS.readdir("/data").filter(function (name) { return name[0] !== "."; });
    }
    removeRunDependency("ringfolio-store");
  });
});

(function () {
  var timer = null, saving = false, again = false, warned = false;
  function save() {
    if (!Module.ringfolioStorageReady) return;
    if (timer) { clearTimeout(timer); timer = null; }
    if (saving) { again = true; return; }
    saving = true;
    FS.syncfs(false, function (error) {
      saving = false;
      if (error) {
        // A full quota: the game goes on with its values in memory and
        // every later commit tries again.
        if (!warned) {
          warned = true;
          console.error("Preferences store: IndexedDB did not take the save (" + error + "); keeping progress in memory");
          ringfolioNote("Progress cannot be saved in this browser right now; it is kept until the page closes.");
        }
      } else {
        Module.ringfolioSaves++;
      }
      if (again) { again = false; save(); }
    });
  }
  // Commits come at most once a frame; a quarter of a second gathers them.
  Module.ringfolioSaveSoon = function () { if (!timer) timer = setTimeout(save, 250); };
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") save();
  });
  window.addEventListener("pagehide", save);
})();

Module.setStatus = function (text) {
  var match = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
  var bar = document.querySelector("#loading > div");
  if (match && bar) bar.style.width = Math.max(4, (100 * match[1]) / match[2]) + "%";
};

Module.ringfolioFirstFrame = function (scene) {
  window.ringfolioFirstFrame = { ms: performance.now(), scene: scene };
  var loading = document.getElementById("loading");
  if (loading) loading.remove();
};

// The screen's safe area (a notch, a home bar: the page asks for the whole
// screen with viewport-fit=cover), read from a probe padded by the CSS
// env() insets and clipped to the canvas, which may not reach the edges.
(function () {
  var probe = null;
  Module.ringfolioSafeInset = function (edge) {
    if (!probe) {
      probe = document.createElement("div");
      probe.style.cssText = "position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;" +
        "padding-top:env(safe-area-inset-top,0px);padding-bottom:env(safe-area-inset-bottom,0px)";
      document.body.appendChild(probe);
    }
    var inset = parseFloat(getComputedStyle(probe)[edge === "top" ? "paddingTop" : "paddingBottom"]) || 0;
    var canvas = Module.canvas;
    if (!canvas) return inset;
    var box = canvas.getBoundingClientRect();
    var covered = edge === "top" ? inset - box.top : box.bottom - (window.innerHeight - inset);
    return Math.max(0, Math.min(covered, box.height / 3));
  };
})();

// Browsers start sound only after a touch or a key.
(function () {
  function unlock() {
    var sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== "running") sdl.audioContext.resume();
  }
  ["touchend", "pointerup", "mousedown", "keydown"].forEach(function (type) {
    window.addEventListener(type, unlock, true);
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
