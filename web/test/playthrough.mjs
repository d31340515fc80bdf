// Plays the web build in Debian's Chromium at a phone's size, by touch, as a
// person would: from the menu to a chapter, a level won with the help of the
// Hint button, the win screen's save, a reload that keeps the stars and
// the balances, and a level left three moves in that a reload offers again. What it shows is read from real screenshots. Usage:
//   node playthrough.mjs PAGE_DIR [SHOTS_DIR]
// PAGE_DIR holds ringfolio.html and ringfolio_empty_page.html. Ends with one
// line "N passed, N failed"; the exit status is 1 when any check failed.
import { chromium } from "playwright-core";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { decodePng } from "./png.mjs";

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

// A static server for the page, on this machine only.
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
const server = http.createServer((request, response) => {
  const name = path.normalize(decodeURIComponent(new URL(request.url, "http://page").pathname));
  const file = path.join(pageDir, name);
  if (!file.startsWith(pageDir + path.sep)) { response.writeHead(403); response.end(); return; }
  fs.readFile(file, (error, body) => {
    if (error) { response.writeHead(404); response.end(); return; }
    response.writeHead(200, { "content-type": types[path.extname(file)] ?? "application/octet-stream" });
    response.end(body);
  });
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

// WebGL 2 in software (SwiftShader): there is no GPU here.
const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ["--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--ignore-gpu-blocklist", "--no-sandbox"],
});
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
      const page = await openPage(context, file);
      times.push(await page.evaluate(() => window.ringfolioFirstFrame.ms));
      await context.close();
    }
  }
  if (timingRuns > 0) {
    const ratio = median(game) / median(empty);
    console.log(`first frame after navigation, median of ${timingRuns}: menu ${median(game).toFixed(0)} ms, ` +
                `empty SDL page ${median(empty).toFixed(0)} ms, ratio ${ratio.toFixed(2)}`);
  }

  const context = await browser.newContext(phone);
  let page = await openPage(context, "ringfolio.html");
  check("boot reaches the menu scene", (await ask(page, { cmd: "scene" })).scene === 1);
  await settle(page, 500);
  const menu = await screenshot(page, "menu.png");
  check("the screenshot is the phone's size at 3x", menu.width === 1170 && menu.height === 2532, `${menu.width}x${menu.height}`);
  const shop = await locate(page, kMain + "ShopButton");
  const [r, g, b] = pixel(menu, shop.x, shop.y);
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
  }
  check("the level is solved by taps on the hinted rings", !problem &&
        (await fields(page, boardPath, "GameManagerPuzzle"))?.isRowOk === true, problem || `${moves} moves`);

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
} catch (error) {
  check("the playthrough ran to the end", false, error.message.split("\n")[0]);
} finally {
  await browser.close();
  server.close();
}
console.log(`screenshots in ${shotsDir}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
