// Plays the web build in Debian's Chromium at a phone's size, by touch, as a
// person would: from the menu to a chapter, a level won with the help of the
// Hint button, the win screen's save, a reload that keeps the stars and
// the balances, and a level left three moves in that a reload offers again. What it shows is read from real screenshots. Usage:
//   node playthrough.mjs PAGE_DIR [SHOTS_DIR]
// PAGE_DIR holds ringfolio.html and ringfolio_empty_page.html. Ends with one
// line "N passed, N failed"; the exit status is 1 when any check failed.
import { chromium } from "playwright-core";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { decodePng } from "./png.mjs";
import { createPageServer } from "../serve.mjs";

const pageDir = path.resolve(process.argv[2] ?? "build/web/bin");
const shotsDir = path.resolve(process.argv[3] ?? path.join(pageDir, "shots"));
const chromiumPath = process.env.CHROMIUM ?? "/usr/bin/chromium";
const timingRuns = Number(process.env.TIMING_RUNS ?? 5);
fs.mkdirSync(shotsDir, { recursive: true });

let passed = 0, failed = 0;
function check(name, ok, detail = "") {
  if (ok) passed++; else failed++;
  console.log(`${ok ? "PASS" : "FAIL"} ${name}${detail ? ` (${detail})` : ""}`);
  return ok;
}

// The page's own server (precompressed files), on this machine only; while
// `offline` is set it answers nothing, as with no network.
let offline = false;
const server = createPageServer(pageDir, { offline: () => offline });
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

// WebGL 2 in software (SwiftShader): there is no GPU here.
const launchOptions = {
  executablePath: chromiumPath,
  args: ["--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--ignore-gpu-blocklist", "--no-sandbox"],
};
const browser = await chromium.launch(launchOptions);
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

async function openPage(context, file, query = "") {
  const page = await context.newPage();
  // Software WebGL on a busy two-core machine can take a while per frame.
  page.setDefaultTimeout(90000);
  page.on("pageerror", (error) => console.log(`page error: ${error.message}`));
  page.on("console", (message) => { if (message.type() === "error") console.log(`console: ${message.text()}`); });
  await page.goto(`${origin}/${file}${query}`);
  await page.waitForFunction(() => window.ringfolioFirstFrame, null, { timeout: 90000 });
  return page;
}

async function ask(page, query) {
  // The game answers between frames; a query never changes what it does.
  const text = await page.evaluate((q) => Module.ccall("ringfolio_query", "string", ["string"], [q]), JSON.stringify(query));
  return JSON.parse(text);
}

// A finger on the object where the game draws it.
async function tap(page, place) {
  const box = await page.locator("#canvas").boundingBox();
  await page.touchscreen.tap(box.x + place.x * box.width, box.y + place.y * box.height);
}

async function screenshot(page, name) {
  const buffer = await page.screenshot({ path: path.join(shotsDir, name) });
  return decodePng(buffer);
}

function pixel(image, x, y) {
  const i = (Math.floor(y * (image.height - 1)) * image.width + Math.floor(x * (image.width - 1))) * 4;
  return [image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]];
}

// Share of sampled points that differ clearly between two pictures.
function changed(a, b) {
  let differing = 0, samples = 0;
  for (let y = 0.02; y < 1; y += 0.02) {
    for (let x = 0.02; x < 1; x += 0.02) {
      const p = pixel(a, x, y), q = pixel(b, x, y);
      samples++;
      if (Math.abs(p[0] - q[0]) + Math.abs(p[1] - q[1]) + Math.abs(p[2] - q[2]) > 60) differing++;
    }
  }
  return differing / samples;
}

function colourCount(image) {
  const seen = new Set();
  for (let y = 0.01; y < 1; y += 0.01)
    for (let x = 0.01; x < 1; x += 0.01) seen.add(pixel(image, x, y).map((c) => c >> 5).join());
  return seen.size;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const settle = (page, ms) => page.waitForTimeout(ms);
// Polls until `probe` gives something truthy (game time runs slowly when
// frames are slow, so fixed waits are not enough); null after `ms`.
async function until(page, probe, ms = 15000) {
  for (const end = Date.now() + ms; Date.now() < end; await page.waitForTimeout(200)) {
    const value = await probe();
    if (value) return value;
  }
  return null;
}

// The fields of one component of an object, or null.
async function fields(page, path, kind) {
  const answer = await ask(page, { cmd: "object", path });
  if (!answer.ok) return null;
  const component = answer.object.components.find((c) => c.kind === kind);
  return component ? component.fields : null;
}
const locate = (page, path) => ask(page, { cmd: "locate", path });
// On screen and pressable: active, with a point inside the canvas.
const shows = (o) => o && o.ok !== false && o.active && o.x > 0 && o.x < 1 && o.y > 0 && o.y < 1;
async function visible(page, path) { return shows(await locate(page, path)); }
async function pref(page, key) {
  const value = (await ask(page, { cmd: "prefs" })).prefs[key];
  return value === undefined ? undefined : value.int ?? value.float;
}
// Waits until the object stops moving (a carousel's slide, a card's entry).
async function still(page, path, ms = 15000) {
  let last = null;
  return until(page, async () => {
    const now = await locate(page, path);
    const same = last && now.x === last.x && now.y === last.y;
    last = now;
    return same ? now : null;
  }, ms);
}
async function tapObject(page, path) {
  const place = await locate(page, path);
  if (!shows(place)) return false;
  await tap(page, place);
  return true;
}
const gold = ([r, g, b]) => r > 190 && g > 130 && b < 110;
const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);

const kMain = "Canvas/MainScreen/";
const kDogs = "Canvas/LevelSelectionScreen[0]/";
const kCard = "WinCanvas/WinScreen/Card/";
const kShop = "Canvas/ShopScreen/";

// The main screen's Shop button, then the shop once it has come to rest.
async function openShop(page) {
  await until(page, async () => await visible(page, kMain + "ShopButton"));
  await tapObject(page, kMain + "ShopButton");
  return !!(await until(page, async () => (await locate(page, "Canvas/ShopScreen")).active &&
                                           (await visible(page, kShop + "TokenOffer[0]"))));
}

// A coin pack bought through the store's sheet, as a person buys one.
async function buyCoins(page, pack) {
  const before = await pref(page, "money");
  await tapObject(page, `${kShop}CoinPack[${pack}]`);
  const buy = await until(page, async () => shows(await still(page, "StoreSheet/Sheet/BuyButton", 3000)));
  if (buy) await tapObject(page, "StoreSheet/Sheet/BuyButton");
  return !!(await until(page, async () => (await pref(page, "money")) > before));
}

// A save that IndexedDB takes and never finishes: every transaction opened
// while `window.hangIndexedDb` is set answers nothing, ever.
function hangingIndexedDb() {
  const hung = new Proxy(function () {}, {
    get: (target, key) => (key === "then" ? undefined : hung),
    set: () => true,
    apply: () => hung,
  });
  const transaction = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (...args) {
    return window.hangIndexedDb ? hung : transaction.apply(this, args);
  };
  window.hangIndexedDb = true;
}

// Every buffer of sound the page starts: a sound effect's start time (0 is
// at once), and the music's blocks, when each starts and how long it is.
function recordScheduledSound() {
  window.scheduledSound = [];
  window.soundEffects = [];
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (when = 0, ...rest) {
    const seconds = this.buffer ? this.buffer.duration : 0;
    if (seconds >= 0.9) window.scheduledSound.push({ when, seconds, now: this.context.currentTime });
    else window.soundEffects.push(when);
    return start.call(this, when, ...rest);
  };
}

// The page as the browser sees it when another tab or app covers it.
// Returns the frames drawn until then.
function setPageHidden(hidden) {
  if (hidden) Object.defineProperty(document, "visibilityState", { get: () => "hidden", configurable: true });
  else delete document.visibilityState;
  document.dispatchEvent(new Event("visibilitychange"));
  return Module.ringfolioFramesDrawn;
}

const framesDrawn = (page) => page.evaluate(() => Module.ringfolioFramesDrawn);

// From the main screen to the Dogs chapter's screen: its panel brought to
// the middle by the carousel's arrow, bought when it is still locked, tapped.
async function openDogs(page) {
  for (let i = 0; i < 6; ++i) {
    const panel = await still(page, kMain + "ChapterCarousel/ChapterPanel[0]");
    if (panel && Math.abs(panel.x - 0.5) < 0.05) break;
    if (!(await tapObject(page, kMain + "ChapterCarouselPrevious"))) break;
    await settle(page, 300);
  }
  if (await visible(page, kMain + "BuyChapterButton")) {
    await tapObject(page, kMain + "BuyChapterButton");
    await until(page, async () => (await pref(page, "isChapterBought0")) === 1);
  }
  await still(page, kMain + "ChapterCarousel/ChapterPanel[0]");
  await tapObject(page, kMain + "ChapterCarousel/ChapterPanel[0]");
  return !!(await until(page, async () => (await locate(page, "Canvas/LevelSelectionScreen[0]")).active &&
                                           !(await locate(page, "Canvas/MainScreen")).active));
}

// One move the way a person takes a hint: Hint, the ring it lights, then
// the landing marker on the lit place. Returns what went wrong, "" after a
// move, or null when the board turned out solved already.
async function hintedMove(page, board, shot) {
  // Hint answers once the last move has come to rest. The move before may
  // have solved the board a moment after it landed: then there is nothing
  // left to hint, and nothing went wrong.
  const solved = async () => (await fields(page, board, "GameManagerPuzzle"))?.isRowOk === true;
  const ready = await until(page, async () => {
    if (await solved()) return "solved";
    return (await fields(page, "Hud/HintButton", "Button"))?.interactable ? "ready" : null;
  }, 30000);
  if (ready === "solved") return null;
  if (!(await tapObject(page, "Hud/HintButton"))) return "no Hint button on screen";
  const glow = await until(page, async () => {
    const g = await locate(page, "HintRingGlow");
    if (g.active) return g;
    return (await solved()) ? "solved" : null;
  }, 60000);
  if (glow === "solved") return null;
  if (!glow) return "the hint never lit a ring";
  const target = await locate(page, "HintTargetGlow");
  const pieces = (await ask(page, { cmd: "find", kind: "SelectablePuzzle" })).objects;
  const ring = pieces.filter(shows).sort((a, b) => distance(a.position, glow.position) - distance(b.position, glow.position))[0];
  if (!ring || distance(ring.position, glow.position) > 0.05) return "no ring under the glow";
  if (shot) await shot(ring);
  await tap(page, ring);
  const marker = await until(page, async () => {
    const now = (await ask(page, { cmd: "find", kind: "SelectablePuzzle" })).objects.filter(shows);
    const best = now.filter((o) => o.path !== ring.path)
      .sort((a, b) => distance(a.position, target.position) - distance(b.position, target.position))[0];
    return best && distance(best.position, target.position) < 0.05 ? best : null;
  }, 30000);
  if (!marker) return "no landing marker on the lit place";
  await settle(page, 200);
  await tap(page, marker);
  const landed = await until(page, async () => {
    const f = await fields(page, board, "GameManagerPuzzle");
    return f && !f.isSthUp && (await fields(page, "BoardHelp", "PuzzleHint")).hintFrom < 0 ? f : null;
  }, 30000);
  return landed ? "" : "the ring never landed";
}

try {
  // Start-up, side by side with the bare SDL page, each in a fresh profile.
  const game = [], empty = [];
  for (let run = 0; run < timingRuns; ++run) {
    for (const [file, times] of [["ringfolio_empty_page.html", empty], ["ringfolio.html", game]]) {
      const context = await browser.newContext(phone);
      server.bytesSent = 0;
      const page = await openPage(context, file);
      times.push(await page.evaluate(() => window.ringfolioFirstFrame.ms));
      if (run === 0 && file === "ringfolio.html") {
        // The bodies (as sent, compressed) of what had arrived when the
        // menu's first frame was drawn; the later pictures and the service
        // worker's copies for offline play come after it.
        const beforeMenu = await page.evaluate(() => [...performance.getEntriesByType("navigation"),
          ...performance.getEntriesByType("resource")].filter((entry) => entry.responseEnd <= window.ringfolioFirstFrame.ms)
          .reduce((sum, entry) => sum + entry.encodedBodySize, 0));
        await page.evaluate(() => navigator.serviceWorker.ready);
        await page.waitForFunction(() => !Module.ringfolioContentArriving);
        await settle(page, 1000);
        console.log(`bytes sent before the first menu frame: ${beforeMenu}, in all with the later pictures and ` +
                    `the offline copies: ${server.bytesSent}`);
        const late = await page.evaluate(() => {
          const entry = performance.getEntriesByType("resource").find((e) => /ringfolio\.late\./.test(e.name));
          return entry && { started: entry.startTime, menu: window.ringfolioFirstFrame.ms };
        });
        check("the levels' pictures are fetched after the first menu frame", !!late && late.started >= late.menu,
              late ? `asked at ${late.started.toFixed(0)} ms, menu at ${late.menu.toFixed(0)} ms` : "never asked");
      }
      await context.close();
    }
  }
  if (timingRuns > 0) {
    const ratio = median(game) / median(empty);
    console.log(`first frame after navigation, median of ${timingRuns}: menu ${median(game).toFixed(0)} ms, ` +
                `empty SDL page ${median(empty).toFixed(0)} ms, ratio ${ratio.toFixed(2)}`);
  }

  const context = await browser.newContext(phone);
  await context.addInitScript(recordScheduledSound);
  let page = await openPage(context, "ringfolio.html");
  check("boot reaches the menu scene", (await ask(page, { cmd: "scene" })).scene === 1);
  await settle(page, 500);
  const menu = await screenshot(page, "menu.png");
  check("the screenshot is the phone's size at 3x", menu.width === 1170 && menu.height === 2532, `${menu.width}x${menu.height}`);
  const shop = await locate(page, kMain + "ShopButton");
  // Above its caption, which sits in the middle.
  const [r, g, b] = pixel(menu, shop.x, shop.y - 0.02);
  check("the Shop button is drawn blue where the game says it is", b > r + 40 && b > g, `rgb ${r},${g},${b}`);
  const title = await locate(page, kMain + "Title");
  let ink = 0;
  for (let x = 0.3; x < 0.7; x += 0.005) if (pixel(menu, x, title.y).reduce((s, c) => s + c, 0) < 200) ink++;
  check("the title is written in dark letters", ink > 5, `${ink} dark samples`);
  // The arrow is a character of the page's own font subset: white on blue.
  const arrow = await locate(page, kMain + "ChapterCarouselNext");
  let glyph = 0;
  for (let dy = -0.01; dy <= 0.01; dy += 0.001)
    for (let dx = -0.02; dx <= 0.02; dx += 0.001) if (pixel(menu, arrow.x + dx, arrow.y + dy).every((c) => c > 225)) glyph++;
  check("the carousel's arrow shows its triangle", glyph > 20, `${glyph} white samples`);

  // The Dogs chapter by touch, then the phone's back gesture (the browser's
  // back), which acts as the game's Back and keeps the page.
  // From here on offline: the page comes back from the service worker's
  // copies, and the whole round of a level is played without a network.
  await page.evaluate(() => navigator.serviceWorker.ready);
  offline = true;
  await context.setOffline(true);
  await page.reload();
  await page.waitForFunction(() => window.ringfolioFirstFrame, null, { timeout: 90000 });
  check("offline, a reload reaches the menu", (await ask(page, { cmd: "scene" })).scene === 1);
  await settle(page, 500);

  check("tapping the Dogs panel opens the chapter's screen", await openDogs(page));
  const chapter = await screenshot(page, "chapter.png");
  check("the chapter's screen looks unlike the menu", changed(menu, chapter) > 0.05,
        `${(100 * changed(menu, chapter)).toFixed(0)}% of the picture changed`);
  await page.evaluate(() => history.back());
  const backed = await until(page, async () => (await locate(page, "Canvas/MainScreen")).active);
  check("the back gesture returns to the main screen, and the page stays", !!backed &&
        page.url().endsWith("/ringfolio.html"), page.url());

  // A level: opened (unlocked with tokens when it is locked) and started on easy.
  check("the Dogs chapter opens again", await openDogs(page));
  if (await visible(page, kDogs + "BuyLevelButton")) {
    await tapObject(page, kDogs + "BuyLevelButton");
    await until(page, async () => await visible(page, kDogs + "EasyButton"));
  }
  await still(page, kDogs + "EasyButton");
  check("the level's Easy button shows", await tapObject(page, kDogs + "EasyButton"));
  check("Easy starts the level's board",
        !!(await until(page, async () => (await ask(page, { cmd: "scene" })).scene === 2, 60000)));
  const boardPath = "EasyBoard";
  await until(page, async () => (await fields(page, boardPath, "GameManagerPuzzle")) !== null);
  await settle(page, 1000);
  const board = await screenshot(page, "board.png");
  check("the board is drawn in many colours", colourCount(board) > 12, `${colourCount(board)} colour buckets`);

  // Solved by hints, as a person stuck on it would.
  let problem = "", moves = 0;
  for (; moves < 40; ++moves) {
    const state = await fields(page, boardPath, "GameManagerPuzzle");
    if (!state || state.isRowOk) break;
    problem = await hintedMove(page, boardPath, moves > 0 ? null : async (ring) => {
      const lit = await screenshot(page, "board-hint.png");
      // The glow is a white band round the ring: more white around it.
      const whiteNear = (image) => {
        let n = 0;
        for (let dy = -0.04; dy <= 0.04; dy += 0.002)
          for (let dx = -0.12; dx <= 0.12; dx += 0.004)
            if (pixel(image, ring.x + dx, ring.y + dy).every((c) => c > 225)) n++;
        return n;
      };
      check("the hint lights the ring it means in white", whiteNear(lit) > whiteNear(board) + 20,
            `${whiteNear(board)} white samples before, ${whiteNear(lit)} after`);
    });
    if (problem === null) {
      problem = "";
      break;
    }
    if (problem) break;
    if (moves === 0) await screenshot(page, "board-moved.png");
    // Mid-level the WebGL context is lost, then given back.
    if (moves === 0) {
      const framesBefore = await framesDrawn(page);
      await page.evaluate(() => {
        window.loseContext = Module.canvas.getContext("webgl2").getExtension("WEBGL_lose_context");
        window.loseContext.loseContext();
      });
      await settle(page, 500);
      await page.evaluate(() => window.loseContext.restoreContext());
      await until(page, async () => (await framesDrawn(page)) > framesBefore + 10, 20000);
      const back = await screenshot(page, "board-restored.png");
      check("after the WebGL context is lost and restored the board is drawn again", colourCount(back) > 12,
            `${colourCount(back)} colour buckets`);
    }
  }
  check("offline, with the context lost mid-level, the level is solved by taps on the hinted rings", !problem &&
        (await fields(page, boardPath, "GameManagerPuzzle"))?.isRowOk === true, problem || `${moves} moves`);
  const effects = await page.evaluate(() => window.soundEffects);
  check("the sounds of the rings' lifts and landings started at once",
        effects.length >= 2 && effects.every((when) => when === 0), JSON.stringify(effects));

  // The win screen, and its save.
  const save = await until(page, async () => {
    const place = await still(page, kCard + "SaveButton", 4000);
    return shows(place) ? place : null;
  }, 60000);
  const win = await screenshot(page, "win.png");
  check("the win screen shows its save button", !!save);
  if (save) {
    const [sr, sg, sb] = pixel(win, save.x, save.y);
    check("the save button is drawn where the game says it is", changed(board, win) > 0.05 &&
          Math.abs(sr - sg) + Math.abs(sg - sb) > 30, `rgb ${sr},${sg},${sb}`);
  }
  const savesBefore = await page.evaluate(() => Module.ringfolioSaves);
  if (save) await tap(page, save);
  check("saving returns to the chapter's screen", !!(await until(page, async () =>
    (await ask(page, { cmd: "scene" })).scene === 1 && (await locate(page, "Canvas/LevelSelectionScreen[0]")).active, 60000)));
  await settle(page, 500);
  const money = await pref(page, "money"), tokens = await pref(page, "tokens");

  // The stars the person sees, gold where the game draws them.
  async function goldStars(file) {
    const shot = await screenshot(page, file);
    let lit = 0;
    for (let k = 0; k < 3; ++k) {
      const star = await locate(page, `${kDogs}EasyStar${k}`);
      if (shows(star) && gold(pixel(shot, star.x, star.y))) lit++;
    }
    return lit;
  }
  const stars = await pref(page, "easyStarsDogs0");
  check("the level's stars are stored and drawn in gold", stars > 0 && (await goldStars("chapter-won.png")) === stars,
        `${stars} stars`);
  const saved = await until(page, async () => (await page.evaluate(() => Module.ringfolioSaves)) > savesBefore, 5000);
  check("the save reached IndexedDB", !!saved);

  // A reload: the same stars and balances.
  await page.reload();
  await page.waitForFunction(() => window.ringfolioFirstFrame, null, { timeout: 90000 });
  const restored = await page.evaluate(() => Module.ringfolioRestored ?? []);
  check("after a reload the store file comes back from IndexedDB", restored.includes("prefs.db"), restored.join(" "));
  await settle(page, 500);
  const moneyText = async () => (await fields(page, kMain + "WalletBar/MoneyText", "Text"))?.text;
  check("the balances are kept and shown", (await pref(page, "money")) === money &&
        (await pref(page, "tokens")) === tokens && (await moneyText()) === String(money),
        `money ${money}, tokens ${tokens}, shown ${await moneyText()}`);
  const reopened = (await locate(page, "Canvas/LevelSelectionScreen[0]")).active || (await openDogs(page));
  await settle(page, 500);
  check("the level's stars are still there after the reload", reopened &&
        (await pref(page, "easyStarsDogs0")) === stars && (await goldStars("chapter-reloaded.png")) === stars);
  offline = false;
  await context.setOffline(false);

  // Settings says what the browser may do with the progress when it would
  // not promise to keep it (headless Chromium never does).
  const kept = await page.evaluate(() => Module.ringfolioStorageKept);
  await page.evaluate(() => history.back());
  await until(page, async () => (await locate(page, "Canvas/MainScreen")).active);
  await tapObject(page, kMain + "SettingsButton");
  const storageNote = await until(page, async () => {
    const place = await still(page, "Canvas/SettingsScreen/StorageNote/Line0", 3000);
    return place?.active ? place : null;
  }, 10000);
  await screenshot(page, "settings.png");
  check("Settings says the browser may clear progress when it keeps no promise", kept === false ? !!storageNote : !storageNote,
        `persisted: ${kept}`);
  await tapObject(page, "Canvas/SettingsScreen/BackButton");
  await until(page, async () => (await locate(page, "Canvas/MainScreen")).active);

  // Installable: the manifest, its icons and the service worker pass
  // Chromium's own check (which a private window never passes, so in a
  // profile of its own on disk).
  {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "ringfolio-install-"));
    const installing = await chromium.launchPersistentContext(profile, { ...launchOptions, ...phone });
    const installPage = installing.pages()[0] ?? (await installing.newPage());
    await installPage.goto(`${origin}/ringfolio.html`);
    await installPage.waitForFunction(() => window.ringfolioFirstFrame, null, { timeout: 90000 });
    await installPage.evaluate(() => navigator.serviceWorker.ready);
    const cdp = await installing.newCDPSession(installPage);
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    const { errors: manifestErrors } = await cdp.send("Page.getAppManifest");
    check("Chromium finds nothing in the way of installing the page",
          installabilityErrors.length === 0 && manifestErrors.length === 0,
          [...installabilityErrors.map((e) => e.errorId), ...manifestErrors.map((e) => e.message)].join(", "));
    await installing.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }

  // Closed at once after a purchase: once the new balance has been drawn the
  // purchase is in IndexedDB, whenever the page goes.
  check("the shop opens", await openShop(page));
  for (let pack = 0; pack < 2; ++pack) await buyCoins(page, 5);
  check("coin packs are bought through the store's sheet", (await pref(page, "money")) >= 27000);
  const closeDelays = [0, 20, 50, 100, 250];
  let tokensNow = await pref(page, "tokens");
  for (const delay of closeDelays) {
    let drawnAndKept = 0, drawn = 0, notDrawnKept = 0, runs = 0;
    for (; runs < 5; ++runs) {
      if (!(await visible(page, kShop + "TokenOffer[0]"))) {
        if (!(await openShop(page))) break;
      }
      const before = await pref(page, "tokens");
      await tapObject(page, kShop + "TokenOffer[0]");
      if (delay > 0) await page.waitForTimeout(delay);
      // Between two frames: the tokens the game holds, and whether the
      // frame with them is still held back for its save.
      const seen = await page.evaluate(() => ({
        tokens: JSON.parse(Module.ccall("ringfolio_query", "string", ["string"], ['{"cmd":"prefs"}'])).prefs.tokens?.int,
        held: Module.ringfolioSavePending(),
      }));
      await page.close();
      page = await openPage(context, "ringfolio.html");
      const after = await pref(page, "tokens");
      const shown = seen.tokens > before && !seen.held;
      if (shown) {
        drawn++;
        if (after === seen.tokens) drawnAndKept++;
      } else if (after > before) {
        notDrawnKept++;
      }
      tokensNow = after;
    }
    check(`closed ${delay} ms after a purchase: every purchase drawn is kept`, runs === 5 && drawnAndKept === drawn &&
          (delay < 250 || drawn > 0), `${drawn} of ${runs} drawn, ${drawnAndKept} kept; ${notDrawnKept} kept before being drawn`);
  }
  check("the purchases went on through the closes", tokensNow > 0);
  // What a save costs: from the commit to IndexedDB's answer (printed, never asserted).
  {
    await openShop(page);
    for (let i = 0; i < 5; ++i) {
      await tapObject(page, kShop + "TokenOffer[0]");
      await settle(page, 300);
    }
    const saves = await page.evaluate(() => ({ ms: Module.ringfolioSaveMs,
      files: FS.readdir("/data").filter((n) => n[0] !== ".").map((n) => `${n} ${FS.stat("/data/" + n).size}`) }));
    console.log(`a save, commit to IndexedDB's answer: median ${median(saves.ms).toFixed(1)} ms of ${saves.ms.length}` +
                ` (slowest ${Math.max(...saves.ms).toFixed(1)} ms); the folder: ${saves.files.join(", ")}`);
  }

  // A save that never completes: the strip says so, the page goes on, a
  // later purchase is not skipped, and all of it lands once IndexedDB is back.
  await openShop(page);
  const tokensBefore = await pref(page, "tokens");
  await page.evaluate(hangingIndexedDb);
  // Frames are drawn when something changes: the held one, and the strip.
  const framesThen = await framesDrawn(page);
  await tapObject(page, kShop + "TokenOffer[0]");
  const strip = await until(page, async () => (await locate(page, "SaveNoticeCanvas/SaveNotice")).active, 10000);
  await settle(page, 500);
  check("a save that never completes puts up the strip, and frames go on", !!strip &&
        (await framesDrawn(page)) > framesThen);
  await screenshot(page, "save-hung.png");
  await tapObject(page, kShop + "TokenOffer[0]");
  await until(page, async () => (await pref(page, "tokens")) === tokensBefore + 10, 5000);
  await page.evaluate(() => { window.hangIndexedDb = false; });
  const recovered = await until(page, async () => page.evaluate(() =>
    !Module.ringfolioSaveTrouble() && !Module.ringfolioSavePending()), 15000);
  await page.reload();
  await page.waitForFunction(() => window.ringfolioFirstFrame, null, { timeout: 90000 });
  check("after IndexedDB answers again both purchases are saved", !!recovered &&
        (await pref(page, "tokens")) === tokensBefore + 10, `tokens ${tokensBefore} -> ${await pref(page, "tokens")}`);

  // Hidden: not one frame drawn, sound suspended; shown again, it goes on.
  await settle(page, 500);
  const beforeHidden = await page.evaluate(setPageHidden, true);
  await settle(page, 5000);
  const audioHidden = await page.evaluate(() => Module.ringfolioAudio?.context()?.state ?? "none");
  const whileHidden = (await page.evaluate(setPageHidden, false)) - beforeHidden;
  await settle(page, 1000);
  check("hidden for 5 s, the page draws no frame and suspends its sound, then draws again",
        whileHidden === 0 && audioHidden !== "running" && (await framesDrawn(page)) > beforeHidden,
        `${whileHidden} frames while hidden, sound ${audioHidden}`);

  // Left alone, the music plays on with no frame drawn: block after block,
  // each starting where the last ends and never in the past; the sounds of
  // taps started at once.
  {
    const framesThen = await framesDrawn(page);
    await page.evaluate(() => { window.scheduledSound.length = 0; });
    await settle(page, 4000);
    const blocks = await page.evaluate(() => window.scheduledSound);
    const gaps = blocks.slice(1).filter((b, i) => Math.abs(b.when - (blocks[i].when + blocks[i].seconds)) > 1e-6);
    check("left alone, the music is scheduled block after block with no frame drawn",
          blocks.length >= 2 && gaps.length === 0 && blocks.every((b) => b.when >= b.now) &&
          (await framesDrawn(page)) === framesThen, JSON.stringify(blocks.slice(0, 4)));
  }

  await page.close();

  // A browser that refuses IndexedDB: the game goes on in memory and says so once.
  const refusing = await browser.newContext(phone);
  await refusing.addInitScript(() => Object.defineProperty(window, "indexedDB", { get: () => undefined }));
  page = await openPage(refusing, "ringfolio.html");
  await settle(page, 500);
  const note = await page.locator("#note");
  check("without IndexedDB the page says progress lasts until it closes",
        (await note.isVisible()) && /until the page closes/.test(await note.textContent()));
  const memoryPrefs = (await ask(page, { cmd: "prefs" })).prefs;
  check("without IndexedDB the menu still runs on a store in memory",
        (await ask(page, { cmd: "scene" })).scene === 1 && memoryPrefs.money?.int === 3000);
  await screenshot(page, "menu-no-storage.png");
  await refusing.close();

  // An IndexedDB whose open never answers: after a few seconds the game
  // starts on a store in memory, with the same note.
  const hanging = await browser.newContext(phone);
  await hanging.addInitScript(() => { IDBFactory.prototype.open = () => ({}); });
  page = await openPage(hanging, "ringfolio.html");
  check("an IndexedDB that never opens: the menu on a store in memory, and the note",
        (await ask(page, { cmd: "scene" })).scene === 1 && /until the page closes/.test(await page.locator("#note").textContent()));
  await hanging.close();

  // A level left three moves in: a reload offers it, the card opens that
  // very board, and it is won from there.
  const resuming = await browser.newContext(phone);
  page = await openPage(resuming, "ringfolio.html");
  await settle(page, 500);
  check("a fresh profile opens the Dogs chapter", await openDogs(page));
  if (await visible(page, kDogs + "BuyLevelButton")) {
    await tapObject(page, kDogs + "BuyLevelButton");
    await until(page, async () => await visible(page, kDogs + "EasyButton"));
  }
  await still(page, kDogs + "EasyButton");
  await tapObject(page, kDogs + "EasyButton");
  await until(page, async () => (await ask(page, { cmd: "scene" })).scene === 2, 60000);
  await until(page, async () => (await fields(page, boardPath, "GameManagerPuzzle")) !== null);
  let played = "";
  for (let k = 0; k < 3 && !played; ++k) played = (await hintedMove(page, boardPath)) ?? "solved too soon";
  const left = await fields(page, boardPath, "GameManagerPuzzle");
  check("three moves are played on the new level", !played && left?.moveCount === 3, played || `${left?.moveCount} moves`);
  const savesAfterMoves = await page.evaluate(() => Module.ringfolioSaves);
  await until(page, async () => (await page.evaluate(() => Module.ringfolioSaves)) > savesAfterMoves, 3000);
  await page.reload();
  await page.waitForFunction(() => window.ringfolioFirstFrame, null, { timeout: 90000 });
  const card = await until(page, async () => {
    const place = await still(page, kMain + "ResumeOffer/ResumeCard", 3000);
    return shows(place) ? place : null;
  }, 30000);
  await screenshot(page, "resume-card.png");
  const movesText = (await fields(page, kMain + "ResumeOffer/ResumeCard/Moves", "Text"))?.text;
  check("after the reload the main screen offers the level", !!card && movesText === "3 moves", movesText);
  if (card) await tap(page, card);
  await until(page, async () => (await ask(page, { cmd: "scene" })).scene === 2, 60000);
  const back = await until(page, async () => await fields(page, boardPath, "GameManagerPuzzle"));
  check("Resume opens that board as it stood", back?.resumed === true && back.positionHash === left?.positionHash,
        `${back?.positionHash} after, ${left?.positionHash} before`);
  let rest = "";
  for (let k = 0; k < 40; ++k) {
    const state = await fields(page, boardPath, "GameManagerPuzzle");
    if (!state || state.isRowOk) break;
    rest = await hintedMove(page, boardPath);
    if (rest === null) { rest = ""; break; }
    if (rest) break;
  }
  check("the resumed level is won", !rest && (await fields(page, boardPath, "GameManagerPuzzle"))?.isRowOk === true, rest);
  await resuming.close();

  // A progress code carried between two fresh profiles through the page's
  // box (a browser that offers the page no clipboard): every key arrives.
  const noClipboard = () => Object.defineProperty(navigator, "clipboard", { get: () => undefined });
  const first = await browser.newContext(phone);
  await first.addInitScript(noClipboard);
  page = await openPage(first, "ringfolio.html");
  await settle(page, 500);
  check("the first profile buys the Dogs chapter", await openDogs(page));
  await tapObject(page, kDogs + "BackButton");
  await until(page, async () => await visible(page, kMain + "SettingsButton"));
  await tapObject(page, kMain + "SettingsButton");
  await until(page, async () => await visible(page, "Canvas/SettingsScreen/CopyCodeButton"));
  await tapObject(page, "Canvas/SettingsScreen/CopyCodeButton");
  const box = page.locator("#ringfolio-code-box textarea");
  await box.waitFor({ timeout: 30000 });
  const code = await box.inputValue();
  await page.locator("#ringfolio-code-box button").click();
  const firstPrefs = (await ask(page, { cmd: "prefs" })).prefs;
  check("without a clipboard the page shows the code to copy", code.startsWith("RFP1-"), code.slice(0, 12));
  await first.close();

  const second = await browser.newContext(phone);
  await second.addInitScript(noClipboard);
  page = await openPage(second, "ringfolio.html");
  await settle(page, 500);
  await tapObject(page, kMain + "SettingsButton");
  await until(page, async () => await visible(page, "Canvas/SettingsScreen/RestoreCodeButton"));
  await tapObject(page, "Canvas/SettingsScreen/RestoreCodeButton");
  const paste = page.locator("#ringfolio-code-box textarea");
  await paste.waitFor({ timeout: 30000 });
  await paste.fill(code);
  await page.locator("#ringfolio-code-box button", { hasText: "Restore" }).click();
  const question = await until(page, async () => {
    const text = (await fields(page, "Canvas/SettingsScreen/RestoreDialog/Card/Headline", "Text"))?.text;
    return text && (await visible(page, "Canvas/SettingsScreen/RestoreDialog/Card/YesButton")) ? text : null;
  }, 30000);
  await screenshot(page, "restore-question.png");
  check("the pasted code asks what it replaces", question === `Replace 3000 coins, 0 chapters with ${firstPrefs.money?.int} coins, 1 chapter?`,
        question);
  await tapObject(page, "Canvas/SettingsScreen/RestoreDialog/Card/YesButton");
  await until(page, async () => (await ask(page, { cmd: "scene" })).scene === 1 &&
                                 (await pref(page, "isChapterBought0")) === 1, 30000);
  const secondPrefs = (await ask(page, { cmd: "prefs" })).prefs;
  check("Yes restores every key of the other profile", JSON.stringify(secondPrefs) === JSON.stringify(firstPrefs),
        `${Object.keys(secondPrefs).length} keys, ${Object.keys(firstPrefs).length} copied`);
  await second.close();
  // The levels' pictures on a slow network: a chapter opened before they
  // have arrived shows placeholders, and the pictures once they are there.
  {
    const slow = await browser.newContext(phone);
    let release;
    const held = new Promise((resolve) => { release = resolve; });
    await slow.route(/ringfolio\.late\./, async (route) => { await held; await route.continue(); });
    const unread = [];
    slow.on("console", (message) => { if (/cannot read/.test(message.text())) unread.push(message.text()); });
    const tab = await openPage(slow, "ringfolio.html");
    // The cards come with the page, decoded before the game starts: the
    // first menu shows the middle card itself, not the plain placeholder.
    await settle(tab, 300);
    const firstMenu = await screenshot(tab, "menu-pictures-arriving.png");
    let card = null;
    for (let i = 0; i < 4; ++i) {
      const panel = await locate(tab, `${kMain}ChapterCarousel/ChapterPanel[${i}]`);
      if (shows(panel) && (!card || Math.abs(panel.x - 0.5) < Math.abs(card.x - 0.5))) card = { ...panel, i };
    }
    const cardColours = new Set();
    for (let dy = -0.06; card && dy <= 0.06; dy += 0.01)
      for (let dx = -0.15; dx <= 0.15; dx += 0.01) cardColours.add(pixel(firstMenu, card.x + dx, card.y + dy).map((c) => c >> 4).join());
    check("the first menu frame shows the chapter card's picture before the later pictures arrive", cardColours.size >= 6,
          `${card ? "panel " + card.i : "no card"}: ${cardColours.size} colour buckets`);
    const opened = await openDogs(tab);
    await settle(tab, 1000);
    const waiting = await screenshot(tab, "chapter-pictures-arriving.png");
    const arriving = await tab.evaluate(() => Module.ringfolioContentArriving);
    release();
    await tab.waitForFunction(() => !Module.ringfolioContentArriving);
    await settle(tab, 1500);
    const arrived = await screenshot(tab, "chapter-pictures-arrived.png");
    check("while the pictures are on their way the game reads every header it needs", unread.length === 0,
          unread.slice(0, 2).join("; "));
    check("a chapter opened before its pictures arrive shows them once they are there", opened && arriving &&
          changed(waiting, arrived) > 0.05 && colourCount(arrived) > colourCount(waiting),
          `${(100 * changed(waiting, arrived)).toFixed(0)}% changed, ${colourCount(waiting)} -> ${colourCount(arrived)} colour buckets`);
    // The browser's decoded copies go a few seconds after the game last
    // asked for them (the GPU keeps what is drawn); nothing drawn is lost.
    const decoded = await tab.evaluate(() => Module.ringfolioDecodedPictures());
    await settle(tab, 7000);
    const decodedLater = await tab.evaluate(() => Module.ringfolioDecodedPictures());
    const later = await screenshot(tab, "chapter-pictures-later.png");
    check("decoded pictures are let go once drawn, and the chapter still shows them", decoded > 0 && decodedLater === 0 &&
          colourCount(later) > colourCount(waiting), `${decoded} decoded, ${decodedLater} after 7 s; ` +
          `${colourCount(waiting)} colour buckets while arriving, ${colourCount(later)} after`);
    await slow.close();
  }

  // A store damaged in IndexedDB between two visits (a flipped bit, a bad
  // sector, a torn write): the next visit puts back what was saved and says
  // so once, in the game's strip, as on the desktop.
  {
    // `damage` runs on the stored bytes of /data/FILE (a Uint8Array), in a
    // page of the same origin while no game page is open.
    async function damageStored(context, file, damage) {
      const tab = await context.newPage();
      await tab.goto(`${origin}/about/index.html`);
      const found = await tab.evaluate(({ file, damage }) => new Promise((resolve) => {
        const change = new Function("bytes", damage);
        const open = indexedDB.open("/data");
        open.onerror = () => resolve(`not opened: ${open.error}`);
        open.onsuccess = () => {
          const transaction = open.result.transaction("FILE_DATA", "readwrite");
          const files = transaction.objectStore("FILE_DATA");
          const read = files.get(`/data/${file}`);
          let size = 0;
          read.onsuccess = () => {
            const entry = read.result;
            if (!entry || !entry.contents) return;
            size = entry.contents.length;
            change(entry.contents);
            files.put(entry, `/data/${file}`);
          };
          transaction.oncomplete = () => { open.result.close(); resolve(size); };
          transaction.onerror = () => resolve(`not written: ${transaction.error}`);
        };
      }), { file, damage });
      await tab.close();
      return found;
    }
    // What comes back: the newest wallet, or the backup's (written after a
    // session's first commit, before these purchases), as on the desktop.
    const kRestored = /^Progress restored from a backup of \d\d:\d\d/;
    const kRecovered = /^Progress recovered from a damaged save$/;
    const cases = [
      // A damaged header in front of its frames: SQLite alone would drop
      // every commit in it without a word.
      ["a -wal with a damaged header", "prefs.db-wal", "bytes[0] ^= 0x40;", kRestored, "backup"],
      // Every page the -wal holds is still read whole from it.
      ["a main file with a bad sector after its first page", "prefs.db",
       "for (let i = 4096; i < bytes.length; ++i) bytes[i] = (i * 7919) & 0xff;", kRecovered, "newest"],
      ["a flipped bit in the main file's header", "prefs.db", "bytes[3] ^= 0x40;", kRestored, "backup"],
      // A phone hides a page before it closes it: the backup is brought up
      // to date then, so nothing bought before is lost.
      ["a flipped bit in the main file's header, the page hidden before it closed", "prefs.db",
       "bytes[3] ^= 0x40;", kRestored, "newest", true],
    ];
    for (const [name, file, damage, notice, expected, hiddenFirst] of cases) {
      const damaged = await browser.newContext(phone);
      let tab = await openPage(damaged, "ringfolio.html");
      const wallet = async () => JSON.stringify({ money: await pref(tab, "money"), tokens: await pref(tab, "tokens") });
      const wallets = [await wallet()];
      await openShop(tab);
      for (let k = 0; k < 2; ++k) {
        const before = await pref(tab, "tokens");
        await tapObject(tab, kShop + "TokenOffer[0]");
        await until(tab, async () => (await pref(tab, "tokens")) > before &&
          !(await tab.evaluate(() => Module.ringfolioSavePending())), 15000);
        wallets.push(await wallet());
      }
      if (hiddenFirst) {
        await tab.evaluate(setPageHidden, true);
        await until(tab, async () => !(await tab.evaluate(() => Module.ringfolioSavePending())), 15000);
        await settle(tab, 300);
      }
      await tab.close();
      const size = await damageStored(damaged, file, damage);
      tab = await openPage(damaged, "ringfolio.html");
      const strip = await until(tab, async () => {
        const label = await fields(tab, "SaveNoticeCanvas/SaveNotice/Label", "Text");
        return (await locate(tab, "SaveNoticeCanvas/SaveNotice")).active ? label?.text : null;
      }, 10000);
      await screenshot(tab, `damaged-${file}.png`);
      const back = await wallet();
      // Closed while shown, the page may still go hidden on its way out and
      // bring the backup up to date: then the newest wallet comes back.
      const newest = wallets[wallets.length - 1];
      const kept = expected === "newest" || hiddenFirst ? back === newest : back === wallets[0] || back === newest;
      check(`${name} in IndexedDB: the ${expected} wallet (or a newer one) comes back and the strip says so`,
            typeof size === "number" && size > 0 && notice.test(strip ?? "") && kept,
            `${size} bytes damaged; "${strip}"; saved ${wallets.join(" then ")}; back ${back}`);
      // Told once: the next visit starts clean.
      await tab.reload();
      await tab.waitForFunction(() => window.ringfolioFirstFrame, null, { timeout: 90000 });
      await settle(tab, 500);
      const again = await wallet();
      const noticeAgain = (await locate(tab, "SaveNoticeCanvas/SaveNotice")).active;
      check(`after ${name} the next visit has nothing to say and the same wallet`,
            !noticeAgain && again === back,
            `notice ${noticeAgain ? `"${(await fields(tab, "SaveNoticeCanvas/SaveNotice/Label", "Text"))?.text}"` : "none"}; wallet ${again}, was ${back}`);
      await damaged.close();
    }
  }

  // Two tabs of one profile: one writer. The second shows the notice and
  // writes nothing; its "Play here", tapped, takes over (the first then shows
  // the notice), and the first's own "Play here" takes it back. Every
  // purchase made in either is kept and charged once.
  {
    const kOther = "SaveNoticeCanvas/OtherWindow";
    const tabs = await browser.newContext(phone);
    const one = await openPage(tabs, "ringfolio.html");
    await settle(one, 500);
    const noticeIn = async (tab) => visible(tab, kOther + "/PlayHere");
    const wallet = async (tab) => ({ money: await pref(tab, "money"), tokens: await pref(tab, "tokens") });
    const start = await wallet(one);
    // One token offer bought in `tab`: what it cost, once its save landed.
    async function buyTokens(tab) {
      if (!(await visible(tab, kShop + "TokenOffer[0]")) && !(await openShop(tab))) return null;
      const before = await wallet(tab);
      await tapObject(tab, kShop + "TokenOffer[0]");
      const bought = await until(tab, async () => (await pref(tab, "tokens")) > before.tokens &&
        !(await tab.evaluate(() => Module.ringfolioSavePending())), 15000);
      return bought ? before.money - (await pref(tab, "money")) : null;
    }
    // Headless pages are drawn (and screenshot) only in front.
    async function look(tab, file) {
      await tab.bringToFront();
      await settle(tab, 300);
      await screenshot(tab, file);
    }
    const price = await buyTokens(one);
    const gained = (await pref(one, "tokens")) - start.tokens;
    check("the first tab writes, with no notice", !(await noticeIn(one)) && price > 0 && gained > 0,
          `price ${price}, ${gained} tokens`);
    const two = await openPage(tabs, "ringfolio.html");
    const notice = await until(two, async () => await noticeIn(two), 10000);
    await look(two, "second-tab.png");
    const seen = await wallet(two);
    check("a second tab says the game is open in another window, with what the first saved",
          !!notice && (await fields(two, kOther + "/Label", "Text"))?.text === "Ringfolio is open in another window" &&
          seen.tokens === start.tokens + gained && seen.money === start.money - price,
          `notice ${!!notice}, tokens ${seen.tokens}, money ${seen.money}`);
    // The first tab is behind the second, as on a phone: hidden, it draws
    // no frames, and must still let go.
    await one.evaluate(setPageHidden, true);
    await tapObject(two, kOther + "/PlayHere");
    const tookOver = await until(two, async () => !(await noticeIn(two)), 20000);
    await one.evaluate(setPageHidden, false);
    const letGo = await until(one, async () => await noticeIn(one), 20000);
    await look(one, "first-tab-let-go.png");
    await two.bringToFront();
    check("Play here takes over from a hidden first tab, which shows the notice once shown", !!tookOver && !!letGo);
    const second = await buyTokens(two);
    check("the second tab buys on what the first saved", second === price &&
          (await pref(two, "tokens")) === start.tokens + 2 * gained, `tokens ${await pref(two, "tokens")}`);
    await one.bringToFront();
    await tapObject(one, kOther + "/PlayHere");
    const back = await until(one, async () => !(await noticeIn(one)) && (await noticeIn(two)), 20000);
    const third = await buyTokens(one);
    check("the first tab takes it back with the second's purchase and buys again", !!back && third === price &&
          (await pref(one, "tokens")) === start.tokens + 3 * gained, `tokens ${await pref(one, "tokens")}`);
    await one.close();
    await two.close();
    const after = await openPage(tabs, "ringfolio.html");
    const kept = await wallet(after);
    check("all three purchases are kept and each charged once", kept.tokens === start.tokens + 3 * gained &&
          kept.money === start.money - 3 * price, `tokens ${start.tokens} -> ${kept.tokens}, money ${start.money} -> ${kept.money}`);
    await tabs.close();
  }
  // A new version while a level is played: the browser's worker check
  // (asked here at once rather than after its own wait) fetches it in the
  // background, the level goes on under the old one, and the next start
  // takes the new one, before the game runs. The new version is this
  // build with a changed page, worker and precache list, on a server of
  // its own.
  {
    const versionDir = fs.mkdtempSync(path.join(os.tmpdir(), "ringfolio-version-"));
    fs.cpSync(pageDir, versionDir, { recursive: true, filter: (from) => !from.startsWith(shotsDir) });
    const fetched = [];
    const versionServer = createPageServer(versionDir);
    versionServer.on("request", (request) => fetched.push(new URL(request.url, "http://page").pathname.slice(1)));
    await new Promise((resolve) => versionServer.listen(0, "127.0.0.1", resolve));
    const versionOrigin = `http://127.0.0.1:${versionServer.address().port}`;
    const updating = await browser.newContext(phone);
    let tab = await updating.newPage();
    tab.setDefaultTimeout(90000);
    await tab.goto(`${versionOrigin}/ringfolio.html`);
    await tab.waitForFunction(() => window.ringfolioFirstFrame, null, { timeout: 90000 });
    await tab.evaluate(() => navigator.serviceWorker.ready);
    const oldCaches = await tab.evaluate(() => caches.keys());
    // Into a level, by taps.
    let inLevel = await openDogs(tab);
    if (inLevel && (await visible(tab, kDogs + "BuyLevelButton"))) {
      await tapObject(tab, kDogs + "BuyLevelButton");
      await until(tab, async () => await visible(tab, kDogs + "EasyButton"));
    }
    await still(tab, kDogs + "EasyButton");
    inLevel = inLevel && (await tapObject(tab, kDogs + "EasyButton")) &&
      !!(await until(tab, async () => (await ask(tab, { cmd: "scene" })).scene === 2, 60000));
    await tab.evaluate(() => { window.ringfolioSamePage = true; });

    // The next version: a page that says which it is, one file more, a worker that lists it.
    for (const name of ["ringfolio.html", "service_worker.js"]) {
      for (const copy of [".br", ".gz"]) fs.rmSync(path.join(versionDir, name + copy), { force: true });
    }
    const added = "news.0123456789.txt";
    fs.writeFileSync(path.join(versionDir, added), "What is new.\n");
    const html = path.join(versionDir, "ringfolio.html");
    fs.writeFileSync(html, fs.readFileSync(html, "utf8").replace("<head>", '<head>\n<meta name="ringfolio-build" content="next">'));
    const workerFile = path.join(versionDir, "service_worker.js");
    const worker = fs.readFileSync(workerFile, "utf8");
    const listed = /const files = (\[[^\]]*\]);/.exec(worker);
    fs.writeFileSync(workerFile, worker.replace(/const version = "([0-9a-f]+)";/, 'const version = "$1next";')
      .replace(listed[0], `const files = ${JSON.stringify([...JSON.parse(listed[1]), added])};`));

    fetched.length = 0;
    await tab.evaluate(() => navigator.serviceWorker.getRegistration().then((registration) => registration.update()));
    const waiting = await until(tab, () => tab.evaluate(async () =>
      !!(await navigator.serviceWorker.getRegistration())?.waiting), 30000);
    await settle(tab, 1000);
    const during = await tab.evaluate(async () => ({
      same: window.ringfolioSamePage === true,
      next: !!document.querySelector('meta[name="ringfolio-build"]'),
      caches: await caches.keys(),
    }));
    check("a new version is fetched in the background while a level is played, and the level goes on under the old one",
          inLevel && !!waiting && fetched.includes(added) && during.same && !during.next &&
          (await ask(tab, { cmd: "scene" })).scene === 2 && during.caches.includes(oldCaches[0]),
          `in a level: ${inLevel}, waiting: ${!!waiting}, fetched ${fetched.join(" ")}; caches ${during.caches.join(" ")}`);
    await tab.close();

    tab = await updating.newPage();
    tab.setDefaultTimeout(90000);
    await tab.goto(`${versionOrigin}/ringfolio.html`);
    const taken = await until(tab, () => tab.evaluate(() =>
      !!document.querySelector('meta[name="ringfolio-build"]') && !!window.ringfolioFirstFrame).catch(() => false), 60000);
    const after = await tab.evaluate(async () => ({ caches: await caches.keys(), scene: window.ringfolioFirstFrame?.scene }));
    check("the next start takes the new version before the game runs, and the old copies go",
          !!taken && after.scene === 1 && after.caches.length === 1 && !after.caches.includes(oldCaches[0]),
          `caches ${oldCaches.join(" ")} -> ${after.caches.join(" ")}`);
    await updating.close();
    versionServer.close();
    fs.rmSync(versionDir, { recursive: true, force: true });
  }
} catch (error) {
  check("the playthrough ran to the end", false, error.message.split("\n")[0]);
} finally {
  await browser.close();
  server.close();
}
console.log(`screenshots in ${shotsDir}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
