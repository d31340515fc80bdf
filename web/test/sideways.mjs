// The web build held sideways: a phone at 844x390 with a home bar (21 px at
// the bottom) and notches (47 px at each side). A fresh player buys a
// chapter, unlocks a level and wins it pressing only the controls the game
// lists as visible, inside the safe area; then the browser's back (the
// phone's back gesture) is pressed on every screen and where it lands is
// checked. Usage:
//   node sideways.mjs PAGE_DIR [SHOTS_DIR]
// Ends with one line "N passed, N failed"; the exit status is 1 when any
// check failed.
import { chromium } from "playwright-core";
import fs from "node:fs";
import path from "node:path";
import { createPageServer } from "../serve.mjs";

const pageDir = path.resolve(process.argv[2] ?? "build/web/bin");
const shotsDir = path.resolve(process.argv[3] ?? path.join(pageDir, "shots"));
const chromiumPath = process.env.CHROMIUM ?? "/usr/bin/chromium";
fs.mkdirSync(shotsDir, { recursive: true });

let passed = 0, failed = 0;
function check(name, ok, detail = "") {
  if (ok) passed++; else failed++;
  console.log(`${ok ? "PASS" : "FAIL"} ${name}${detail ? ` (${detail})` : ""}`);
  return ok;
}

const server = createPageServer(pageDir, {});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ["--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--ignore-gpu-blocklist", "--no-sandbox"],
});
const size = { width: 844, height: 390 };
const insets = { top: 0, right: 47, bottom: 21, left: 47 };
const safe = { left: insets.left, top: insets.top, right: size.width - insets.right, bottom: size.height - insets.bottom };

const settle = (page, ms) => page.waitForTimeout(ms);
async function until(page, probe, ms = 15000) {
  for (const end = Date.now() + ms; Date.now() < end; await page.waitForTimeout(200)) {
    const value = await probe();
    if (value) return value;
  }
  return null;
}
async function ask(page, query) {
  const text = await page.evaluate((q) => Module.ccall("ringfolio_query", "string", ["string"], [q]), JSON.stringify(query));
  return JSON.parse(text);
}
const scene = async (page) => (await ask(page, { cmd: "scene" })).scene;
const active = async (page, p) => !!(await ask(page, { cmd: "locate", path: p })).active;
async function pref(page, key) {
  const value = (await ask(page, { cmd: "prefs" })).prefs[key];
  return value === undefined ? undefined : value.int ?? value.float;
}
async function fields(page, p, kind) {
  const answer = await ask(page, { cmd: "object", path: p });
  if (!answer.ok) return null;
  const component = answer.object.components.find((c) => c.kind === kind);
  return component ? component.fields : null;
}
const controls = async (page) => (await ask(page, { cmd: "controls" })).controls;

// The control the game says a press would reach, once it has stopped
// moving (a screen's entry, a carousel's slide), or null.
async function control(page, p, ms = 15000) {
  let last = null;
  return until(page, async () => {
    const now = (await controls(page)).find((c) => c.path === p);
    const same = now && last && now.rect.every((v, i) => v === last.rect[i]);
    last = now;
    return same ? now : null;
  }, ms);
}
// A finger on the middle of a visible control; false when there is none.
async function press(page, p) {
  const found = await control(page, p);
  if (!found) return false;
  const box = await page.locator("#canvas").boundingBox();
  const [x, y, w, h] = found.rect;
  await page.touchscreen.tap(box.x + x + w / 2, box.y + y + h / 2);
  return true;
}
// A finger on a board object where the camera shows it (a ring, a marker).
async function tapAt(page, place) {
  const box = await page.locator("#canvas").boundingBox();
  await page.touchscreen.tap(box.x + place.x * box.width, box.y + place.y * box.height);
}
const shows = (o) => o && o.active && o.x > 0 && o.x < 1 && o.y > 0 && o.y < 1;
// Where the game stands: its scene and what can be pressed (for messages).
const where = async (page) => `scene ${await scene(page)}: ${(await controls(page)).map((c) => c.path).join(", ")}`;
const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);

// Every control of the screen showing now whole inside the safe area, none
// over another, each at least 44 px on its short side.
async function layoutFaults(page) {
  const faults = [];
  const all = await controls(page);
  all.forEach((c, i) => {
    const [x, y, w, h] = c.rect;
    if (x < safe.left - 0.5 || y < safe.top - 0.5 || x + w > safe.right + 0.5 || y + h > safe.bottom + 0.5)
      faults.push(`${c.path} outside the safe area`);
    if (Math.min(w, h) < 43.5) faults.push(`${c.path} ${Math.min(w, h).toFixed(0)} px`);
    for (const d of all.slice(i + 1)) {
      const [u, v, s, t] = d.rect;
      if (x < u + s && u < x + w && y < v + t && v < y + h) faults.push(`${c.path} over ${d.path}`);
    }
  });
  return faults;
}
async function looked(page, name, file) {
  await settle(page, 300);
  await page.screenshot({ path: path.join(shotsDir, file) });
  const faults = await layoutFaults(page);
  check(`sideways, ${name}: every control inside the safe area, apart, big enough`, faults.length === 0, faults.join("; "));
}

// The browser's back, then where the game stands once it has settled.
async function back(page) {
  await page.evaluate(() => history.back());
  await settle(page, 300);
}

// One move as a stuck player takes it: Hint, the lit ring, the marker on the
// lit place. "" after a move, null when the board was solved, else what failed.
async function hintedMove(page, board) {
  const solved = async () => (await fields(page, board, "GameManagerPuzzle"))?.isRowOk === true;
  const ready = await until(page, async () => {
    if (await solved()) return "solved";
    return (await controls(page)).some((c) => c.path === "Hud/HintButton") ? "ready" : null;
  }, 30000);
  if (ready === "solved") return null;
  if (!ready) return "no Hint button to press";
  // The last landing may win the level between the look and the press.
  if (!(await press(page, "Hud/HintButton"))) return (await solved()) ? null : "no Hint button to press";
  const glow = await until(page, async () => {
    const g = await ask(page, { cmd: "locate", path: "HintRingGlow" });
    if (g.active) return g;
    return (await solved()) ? "solved" : null;
  }, 60000);
  if (glow === "solved") return null;
  if (!glow) return "the hint never lit a ring";
  const target = await ask(page, { cmd: "locate", path: "HintTargetGlow" });
  const pieces = (await ask(page, { cmd: "find", kind: "SelectablePuzzle" })).objects;
  const ring = pieces.filter(shows).sort((a, b) => distance(a.position, glow.position) - distance(b.position, glow.position))[0];
  if (!ring || distance(ring.position, glow.position) > 0.05) return "no ring under the glow";
  await tapAt(page, ring);
  const marker = await until(page, async () => {
    const now = (await ask(page, { cmd: "find", kind: "SelectablePuzzle" })).objects.filter(shows);
    const best = now.filter((o) => o.path !== ring.path)
      .sort((a, b) => distance(a.position, target.position) - distance(b.position, target.position))[0];
    return best && distance(best.position, target.position) < 0.05 ? best : null;
  }, 30000);
  if (!marker) return "no landing marker on the lit place";
  await settle(page, 200);
  await tapAt(page, marker);
  const landed = await until(page, async () => {
    const f = await fields(page, board, "GameManagerPuzzle");
    return f && !f.isSthUp && (await fields(page, "BoardHelp", "PuzzleHint")).hintFrom < 0 ? f : null;
  }, 30000);
  return landed ? "" : "the ring never landed";
}

const kMain = "Canvas/MainScreen/";
const kChapter = "Canvas/LevelSelectionScreen[0]";
// The carousel's arrow pressed until the Dogs panel stands in the middle;
// the presses it took.
async function bringDogs(page) {
  const carousel = await ask(page, { cmd: "locate", path: kMain + "ChapterCarousel" });
  for (let i = 0; i < 4; ++i) {
    const panel = await ask(page, { cmd: "locate", path: kMain + "ChapterCarousel/ChapterPanel[0]" });
    if (Math.abs(panel.x - carousel.x) < 0.03) return i;
    if (!(await press(page, kMain + "ChapterCarouselPrevious"))) return i;
    await settle(page, 600);
  }
  return 4;
}
const onMain = async (page) => (await scene(page)) === 1 && (await active(page, "Canvas/MainScreen")) &&
  (await active(page, kMain + "ShopButton"));

try {
  // Layout is in CSS pixels, so one device pixel each keeps software WebGL quick.
  const context = await browser.newContext({ viewport: size, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  page.setDefaultTimeout(90000);
  page.on("pageerror", (error) => console.log(`page error: ${error.message}`));
  // The notches and the home bar, as the phone's browser reports them.
  const cdp = await context.newCDPSession(page);
  await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets });
  await page.goto(`${origin}/ringfolio.html`);
  await page.waitForFunction(() => window.ringfolioFirstFrame, null, { timeout: 90000 });
  const box = await page.locator("#canvas").boundingBox();
  check("sideways the game has the whole screen", box.width === size.width && box.height === size.height,
        `${box.width}x${box.height}`);
  const seen = await page.evaluate(() => ["top", "right", "bottom", "left"].map((e) => Module.ringfolioSafeInset(e)));
  check("the page reads the browser's safe-area insets", seen.join() === "0,47,21,47", seen.join());
  await until(page, () => onMain(page));
  await looked(page, "main screen", "sideways-main.png");

  // A chapter bought with the starting coins: Dogs brought to the middle
  // by the carousel's arrow, Buy chapter, then Play in its place.
  await bringDogs(page);
  const moneyBefore = await pref(page, "money");
  check("Buy chapter is pressable", await press(page, kMain + "BuyChapterButton"));
  const bought = await until(page, async () => (await pref(page, "isChapterBought0")) === 1);
  check("a tap on Buy chapter buys the chapter for coins", !!bought && (await pref(page, "money")) < moneyBefore,
        `money ${moneyBefore} -> ${await pref(page, "money")}`);
  await looked(page, "a bought chapter", "sideways-bought.png");
  check("Play in the chapter's place opens it", await press(page, kMain + "PlayChapterButton") &&
        !!(await until(page, async () => (await active(page, kChapter)) && !(await active(page, "Canvas/MainScreen")))));
  await looked(page, "chapter screen", "sideways-chapter.png");

  check("Unlock a level is pressable", await press(page, `${kChapter}/BuyLevelButton`));
  await control(page, `${kChapter}/EasyButton`);
  await looked(page, "chapter screen with a level", "sideways-level.png");
  check("Easy starts the board", await press(page, `${kChapter}/EasyButton`) &&
        !!(await until(page, async () => (await scene(page)) === 2, 60000)));
  const board = "EasyBoard";
  await until(page, async () => (await fields(page, board, "GameManagerPuzzle")) !== null);
  await control(page, "Hud/HintButton", 30000);
  await looked(page, "board", "sideways-board.png");

  let problem = "", moves = 0;
  for (; moves < 40; ++moves) {
    problem = await hintedMove(page, board);
    if (problem === null) { problem = ""; break; }
    if (problem) break;
  }
  check("the level is won by taps", !problem && (await fields(page, board, "GameManagerPuzzle"))?.isRowOk === true,
        problem || `${moves} moves`);
  const save = await control(page, "WinCanvas/WinScreen/Card/SaveButton", 60000);
  check("the win card shows its save", !!save);
  await looked(page, "win card", "sideways-win.png");
  check("Continue on the win card returns to the chapter's screen with the stars",
        await press(page, "WinCanvas/WinScreen/Card/SaveButton") &&
        !!(await until(page, async () => (await scene(page)) === 1 && (await active(page, kChapter)), 60000)) &&
        (await pref(page, "easyStarsDogs0")) > 0, `stars ${await pref(page, "easyStarsDogs0")}`);

  // The back gesture on every other screen, and where it lands.
  await back(page);
  check("back on the chapter's screen returns to the main screen", !!(await until(page, () => onMain(page))));
  const movedBack = await bringDogs(page);
  check("the carousel stays on the chapter left by back", movedBack === 0, `${movedBack} presses to bring it back`);
  const fromMain = [
    ["Shop", kMain + "ShopButton", "Canvas/ShopScreen"],
    ["Settings", kMain + "SettingsButton", "Canvas/SettingsScreen"],
    ["How to play", kMain + "TutorialButton", "Canvas/TutorialScreen"],
    ["Stats", kMain + "StatisticsButton", "Canvas/StatisticsScreen"],
  ];
  for (const [name, button, screen] of fromMain) {
    const opened = await press(page, button) && !!(await until(page, () => active(page, screen)));
    if (name === "How to play" && opened) await press(page, "Canvas/TutorialScreen/NextButton");
    await looked(page, name, `sideways-${name.replace(/ /g, "-").toLowerCase()}.png`);
    await back(page);
    check(`back on ${name} returns to the main screen`, opened &&
          !!(await until(page, async () => !(await active(page, screen)) && (await onMain(page)))));
    const moved = await bringDogs(page);
    check(`the carousel stays on the chapter through ${name}`, moved === 0, `${moved} presses to bring it back`);
  }
  // The page itself stays through all of it.
  check("the page stays through every back", page.url().endsWith("/ringfolio.html"), page.url());

  // A board: back pauses, back again resumes; won again, back on the win
  // card is its Back, to the chapter's screen.
  await bringDogs(page);
  await press(page, kMain + "PlayChapterButton");
  await until(page, () => active(page, kChapter));
  await press(page, `${kChapter}/EasyButton`);
  await until(page, async () => (await scene(page)) === 2 && !!(await control(page, "Hud/PauseButton", 3000)), 60000);
  await back(page);
  const paused = await until(page, () => active(page, "PauseCanvas/PauseMenu"));
  await looked(page, "paused", "sideways-paused.png");
  check("back on the board pauses it", !!paused, await where(page));
  await back(page);
  check("back on the pause resumes", !!(await until(page, async () => !(await active(page, "PauseCanvas/PauseMenu")) &&
                                                       !!(await control(page, "Hud/PauseButton", 2000)))), await where(page));
  problem = "";
  for (moves = 0; moves < 40; ++moves) {
    problem = await hintedMove(page, board);
    if (problem === null) { problem = ""; break; }
    if (problem) break;
  }
  check("the level is won again", !problem && !!(await control(page, "WinCanvas/WinScreen/Card/BackButton", 60000)),
        problem);
  await back(page);
  check("back on the win card returns to the chapter's screen",
        !!(await until(page, async () => (await scene(page)) === 1 && (await active(page, kChapter)), 60000)),
        await where(page));
  await back(page);
  await until(page, () => onMain(page));

  // Classic: its menu and its board, each left by back.
  check("Classic opens the classic menu", await press(page, kMain + "ClassicButton") &&
        !!(await until(page, async () => !!(await control(page, "Canvas/ClassicScreen/Level1", 3000)), 60000)));
  const classicMenu = await scene(page);
  await looked(page, "classic menu", "sideways-classic.png");
  await press(page, "Canvas/ClassicScreen/Level1");
  const classicBoard = await until(page, async () => {
    const now = await scene(page);
    return now !== classicMenu && (await control(page, "Hud/MenuButton", 3000)) ? now : null;
  }, 60000);
  await looked(page, "classic board", "sideways-classic-board.png");
  await back(page);
  check("back on the classic board returns to the classic menu", !!classicBoard &&
        !!(await until(page, async () => (await scene(page)) === classicMenu, 60000)), await where(page));
  await control(page, "Canvas/ClassicScreen/BackButton", 30000);
  await back(page);
  check("back on the classic menu returns to the main screen", !!(await until(page, () => onMain(page), 60000)),
        await where(page));
  await context.close();
} catch (error) {
  check("the sideways playthrough ran to the end", false, error.message.split("\n")[0]);
} finally {
  await browser.close();
  server.close();
}
console.log(`screenshots in ${shotsDir}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
