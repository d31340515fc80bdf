// Plays the web build in Debian's Chromium at a phone's size, by touch, and
// reads what it shows from real screenshots. Usage:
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
const timingRuns = 5;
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
  const ratio = median(game) / median(empty);
  console.log(`first frame after navigation, median of ${timingRuns}: menu ${median(game).toFixed(0)} ms, ` +
              `empty SDL page ${median(empty).toFixed(0)} ms, ratio ${ratio.toFixed(2)}`);

  const context = await browser.newContext(phone);
  let page = await openPage(context, "ringfolio.html");
  check("boot reaches the menu scene", (await ask(page, { cmd: "scene" })).scene === 1);
  await settle(page, 500);
  const menu = await screenshot(page, "menu.png");
  check("the screenshot is the phone's size at 3x", menu.width === 1170 && menu.height === 2532, `${menu.width}x${menu.height}`);
  const shop = await ask(page, { cmd: "locate", path: "Canvas/MainScreen/ShopButton" });
  const [r, g, b] = pixel(menu, shop.x, shop.y);
  check("the Shop button is drawn blue where the game says it is", b > r + 40 && b > g, `rgb ${r},${g},${b}`);
  const title = await ask(page, { cmd: "locate", path: "Canvas/MainScreen/Title" });
  let ink = 0;
  for (let x = 0.3; x < 0.7; x += 0.005) if (pixel(menu, x, title.y).reduce((s, c) => s + c, 0) < 200) ink++;
  check("the title is written in dark letters", ink > 5, `${ink} dark samples`);

  // Open the first chapter by touch, then come back.
  const buttons = (await ask(page, { cmd: "find", kind: "Button" })).objects;
  const panel = buttons.find((o) => o.active && o.path.includes("ChapterCarousel") &&
                                    o.x > 0 && o.x < 1 && o.y > 0 && o.y < 1);
  check("a chapter panel is on screen", panel && panel.x > 0 && panel.x < 1, panel?.path);
  await tap(page, panel);
  await until(page, async () => !(await ask(page, { cmd: "locate", path: "Canvas/MainScreen" })).active);
  await settle(page, 300);
  const chapter = await screenshot(page, "chapter.png");
  const mainAfter = await ask(page, { cmd: "locate", path: "Canvas/MainScreen" });
  check("tapping the chapter opens its screen", !mainAfter.active && changed(menu, chapter) > 0.05,
        `${(100 * changed(menu, chapter)).toFixed(0)}% of the picture changed`);
  const back = (await ask(page, { cmd: "find", kind: "Button" })).objects.find((o) => o.active && o.path.endsWith("BackButton"));
  check("the chapter screen has a Back button", !!back && back.x !== undefined, back?.path);
  if (back) await tap(page, back);
  await until(page, async () => (await ask(page, { cmd: "locate", path: "Canvas/MainScreen" })).active);
  await settle(page, 300);
  const home = await screenshot(page, "menu-again.png");
  check("Back returns to the main screen", (await ask(page, { cmd: "locate", path: "Canvas/MainScreen" })).active &&
        changed(menu, home) < 0.02);

  // The phone's back gesture (the browser's back) acts as the game's Back.
  await tap(page, panel);
  const opened = !!(await until(page, async () => !(await ask(page, { cmd: "locate", path: "Canvas/MainScreen" })).active));
  await page.evaluate(() => history.back());
  await until(page, async () => (await ask(page, { cmd: "locate", path: "Canvas/MainScreen" })).active);
  const backed = (await ask(page, { cmd: "locate", path: "Canvas/MainScreen" })).active;
  check("the back gesture leaves the chapter for the main screen, and the page stays", opened && backed &&
        page.url().endsWith("/ringfolio.html"), page.url());

  // The store: the first start's balances reach IndexedDB and come back.
  const saved = await page.waitForFunction(() => Module.ringfolioSaves > 0, null, { timeout: 5000 }).then(() => true, () => false);
  check("the store was copied to IndexedDB after its commit", saved);
  await page.reload();
  await page.waitForFunction(() => window.ringfolioFirstFrame, null, { timeout: 90000 });
  const restored = await page.evaluate(() => Module.ringfolioRestored ?? []);
  check("after a reload the store file comes back from IndexedDB", restored.includes("prefs.db"), restored.join(" "));
  const prefs = (await ask(page, { cmd: "prefs" })).prefs;
  check("the balances are read back", prefs.money?.int === 3000 && prefs.tokens?.int !== undefined, JSON.stringify(prefs));
  await page.close();

  // A board by its level record, and one move made by touch.
  page = await openPage(context, "ringfolio.html", "?puzzle=columns=4,colors=3");
  check("the board scene starts", (await ask(page, { cmd: "scene" })).scene === 2);
  await settle(page, 800);
  const board = await screenshot(page, "board.png");
  check("the board is drawn in many colours", colourCount(board) > 12, `${colourCount(board)} colour buckets`);
  // Rings on screen, the highest first (a tower's top ring is the one that lifts).
  const onScreen = (o) => o.active && o.x > 0 && o.x < 1 && o.y > 0 && o.y < 1;
  const pieces = async () => (await ask(page, { cmd: "find", kind: "SelectablePuzzle" })).objects;
  const rings = (await pieces()).filter(onScreen).sort((a, b) => b.position[1] - a.position[1]);
  let moved = false, lifted = false;
  for (const ring of rings) {
    const before = (await pieces()).map((o) => o.path);
    await tap(page, ring);
    // Landing markers are copies of the lifted ring, one per tower it may go to.
    const markers = await until(page, async () => {
      const found = (await pieces()).filter((o) => onScreen(o) && !before.includes(o.path) &&
                                                   Math.abs(o.position[0] - ring.position[0]) > 0.1);
      return found.length > 0 ? found : null;
    }, 8000);
    if (!markers) continue;
    lifted = true;
    await screenshot(page, "board-lifted.png");
    await settle(page, 300);
    await tap(page, markers[0]);
    moved = !!(await until(page, async () => {
      const now = await ask(page, { cmd: "locate", path: ring.path });
      return Math.abs(now.position[0] - markers[0].position[0]) < 0.05 &&
             Math.abs(now.position[1] - markers[0].position[1]) < 0.05;
    }));
    const end = await screenshot(page, "board-moved.png");
    check("the board picture changed with the move", changed(board, end) > 0.002,
          `${(100 * changed(board, end)).toFixed(1)}% of the picture changed`);
    break;
  }
  check("tapping a top ring lifts it and shows where it may land", lifted);
  check("tapping a landing marker moves the ring to that tower", moved);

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
} catch (error) {
  check("the playthrough ran to the end", false, error.message.split("\n")[0]);
} finally {
  await browser.close();
  server.close();
}
console.log(`screenshots in ${shotsDir}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
