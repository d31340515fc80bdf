// A challenge across the desktop and the page, by taps: a board won on the
// desktop (headless, with the Hint button) shares a code; the page opened
// with it deals the same board, and its Watch replays the moves to the same
// final board; the page's own Share gives a code the desktop opens to the
// same deal again. A code damaged on the way (one character changed, cut
// short, from a newer version) shows its message on the page's menu.
// "The same board" is every ring's colour, slice and turn on every tower and
// the towers' colours: the full state hash holds floats that native and
// wasm maths round differently. Usage:
//   node challenge.mjs PAGE_DIR DESKTOP_BINARY [SHOTS_DIR]
// Ends with one line "N passed, N failed"; exit status 1 when any failed.
import { chromium } from "playwright-core";
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";
import { createPageServer } from "../serve.mjs";

const pageDir = path.resolve(process.argv[2] ?? "build/web/bin");
const desktopBinary = path.resolve(process.argv[3] ?? "build/dev/bin/ringfolio");
const shotsDir = path.resolve(process.argv[4] ?? path.join(pageDir, "shots"));
const chromiumPath = process.env.CHROMIUM ?? "/usr/bin/chromium";
fs.mkdirSync(shotsDir, { recursive: true });

let passed = 0, failed = 0;
function check(name, ok, detail = "") {
  if (ok) passed++; else failed++;
  console.log(`${ok ? "PASS" : "FAIL"} ${name}${detail ? ` (${detail})` : ""}`);
  return ok;
}

// --- The desktop, headless, one JSON line each way ---
function desktop(args) {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), "ringfolio-challenge-"));
  const child = spawn(desktopBinary, ["--headless", "--data-dir", dataDir, ...args], { stdio: ["pipe", "pipe", "ignore"] });
  const lines = readline.createInterface({ input: child.stdout });
  const waiting = [];
  lines.on("line", (line) => waiting.shift()?.(JSON.parse(line)));
  const send = (command) => new Promise((resolve) => {
    waiting.push(resolve);
    child.stdin.write(JSON.stringify(command) + "\n");
  });
  const fieldsOf = async (objectPath, kind) => {
    const answer = await send({ cmd: "object", path: objectPath });
    return answer.ok ? answer.object.components.find((c) => c.kind === kind)?.fields ?? null : null;
  };
  const active = async (objectPath) => {
    const answer = await send({ cmd: "object", path: objectPath });
    return answer.ok && answer.object.activeInHierarchy;
  };
  const framesUntil = async (done, limit = 3000, step = 4) => {
    for (let i = 0; i < limit; i += step) {
      if (await done()) return true;
      await send({ cmd: "frames", n: step });
    }
    return done();
  };
  const close = async () => {
    await send({ cmd: "quit" });
    fs.rmSync(dataDir, { recursive: true, force: true });
  };
  return { send, fieldsOf, active, framesUntil, close };
}

const kBoard = "EasyBoard";
const kShare = "WinCanvas/WinScreen/Card/ShareButton";

// Every ring's colour, slice and turn, tower by tower, and the towers' colours.
async function boardOf(fieldsOf) {
  const board = await fieldsOf(kBoard, "GameManagerPuzzle");
  if (!board) return null;
  const towers = [];
  for (const tower of board.selectable) {
    const rings = [];
    for (const cell of tower) {
      if (cell === null) break;
      const ring = await fieldsOf(cell, "SelectablePuzzle");
      rings.push([ring.color, ring.imagePart, ring.counter]);
    }
    towers.push(rings);
  }
  return JSON.stringify({ towers, towerColor: board.towerColor });
}

// Wins the desktop's board by taps, the Hint button showing each move.
async function winWithHints(game) {
  for (let move = 0; move < 60; ++move) {
    const board = await game.fieldsOf(kBoard, "GameManagerPuzzle");
    if (board.isRowOk) return true;
    await game.framesUntil(async () => (await game.fieldsOf("Hud/HintButton", "Button"))?.interactable, 600);
    if (!(await game.send({ cmd: "tap", path: "Hud/HintButton" })).ok) return false;
    let hint = null;
    await game.framesUntil(async () => {
      hint = await game.fieldsOf("BoardHelp", "PuzzleHint");
      return hint.hintFrom >= 0 || (await game.fieldsOf(kBoard, "GameManagerPuzzle")).isRowOk;
    });
    if (hint.hintFrom < 0) continue;
    const tower = (await game.fieldsOf(kBoard, "GameManagerPuzzle")).selectable[hint.hintFrom];
    const top = tower.filter((cell) => cell !== null).at(-1);
    await game.framesUntil(async () => (await game.fieldsOf(top, "SelectablePuzzle")).canSelected, 60, 1);
    if (!(await game.send({ cmd: "tap", path: top })).ok) return false;
    let marker = null;
    await game.framesUntil(async () => {
      marker = (await game.fieldsOf(kBoard, "GameManagerPuzzle")).selectableT[hint.hintTo];
      return typeof marker === "string" && (await game.active(marker));
    });
    if (!(await game.send({ cmd: "tap", path: marker })).ok) return false;
    await game.framesUntil(async () => !(await game.fieldsOf(kBoard, "GameManagerPuzzle")).isSthUp);
  }
  return false;
}

async function shareOnTheWinCard(game) {
  await game.framesUntil(async () => game.active(kShare), 2000);
  await game.send({ cmd: "frames", n: 200 });
  if (!(await game.send({ cmd: "tap", path: kShare })).ok) return "";
  return (await game.fieldsOf("ChallengeShare", "ChallengeShare"))?.shared ?? "";
}

// A desktop game opened with `code`: its dealt board, and with `watch` the
// board once Watch has replayed the code's moves.
async function desktopBoards(code, watch) {
  const game = desktop(["--seed", "77", "--challenge", code]);
  await game.send({ cmd: "frames", n: 3 });
  const dealt = await boardOf(game.fieldsOf);
  let final = null;
  if (watch) {
    await game.send({ cmd: "tap", path: "Hud/WatchButton" });
    await game.framesUntil(async () => (await game.fieldsOf(kBoard, "GameManagerPuzzle")).isRowOk, 20000, 20);
    final = await boardOf(game.fieldsOf);
  }
  await game.close();
  return { dealt, final };
}

// --- The page ---
const server = createPageServer(pageDir, {});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ["--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--ignore-gpu-blocklist", "--no-sandbox"],
});
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

async function openPage(hash) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  page.setDefaultTimeout(90000);
  page.on("pageerror", (error) => console.log(`page error: ${error.message}`));
  await page.goto(`${origin}/ringfolio.html#c=${hash}`);
  await page.waitForFunction(() => window.ringfolioFirstFrame, null, { timeout: 90000 });
  return { page, context };
}
const ask = async (page, query) =>
  JSON.parse(await page.evaluate((q) => Module.ccall("ringfolio_query", "string", ["string"], [q]), JSON.stringify(query)));
const pageFields = (page) => async (objectPath, kind) => {
  const answer = await ask(page, { cmd: "object", path: objectPath });
  return answer.ok ? answer.object.components.find((c) => c.kind === kind)?.fields ?? null : null;
};
async function until(page, probe, ms = 30000) {
  for (const end = Date.now() + ms; Date.now() < end; await page.waitForTimeout(200)) {
    const value = await probe();
    if (value) return value;
  }
  return null;
}
async function tapObject(page, objectPath) {
  const place = await ask(page, { cmd: "locate", path: objectPath });
  if (!place.ok || !place.active || !(place.x > 0 && place.x < 1 && place.y > 0 && place.y < 1)) return false;
  const box = await page.locator("#canvas").boundingBox();
  await page.touchscreen.tap(box.x + place.x * box.width, box.y + place.y * box.height);
  return true;
}

try {
  // A board won on the desktop, shared with its moves.
  const first = desktop(["--seed", "5", "--puzzle", "columns=3,colors=2,mechanics=1,angle=90"]);
  await first.send({ cmd: "frames", n: 3 });
  const desktopDeal = await boardOf(first.fieldsOf);
  check("the desktop wins its board by taps", await winWithHints(first));
  const shared = await shareOnTheWinCard(first);
  await first.close();
  const desktopCode = shared.split("\n")[1]?.replace(/^ringfolio:/, "") ?? "";
  check("the desktop's Share gives a ringfolio: link", shared.includes("\nringfolio:") && desktopCode.length > 0, shared);
  const desktopReplay = await desktopBoards(desktopCode, true);
  check("the desktop opens its own code on the same deal", desktopReplay.dealt === desktopDeal);

  // The page opened with it.
  {
    const { page, context } = await openPage(desktopCode);
    const fieldsOf = pageFields(page);
    const dealt = await until(page, async () => ((await ask(page, { cmd: "scene" })).scene === 2 ? boardOf(fieldsOf) : null));
    check("the page deals the desktop's board", dealt === desktopDeal, `${dealt} vs ${desktopDeal}`);
    const watched = (await until(page, () => tapObject(page, "Hud/WatchButton"))) &&
      (await until(page, async () => (await fieldsOf(kBoard, "GameManagerPuzzle"))?.isRowOk, 120000));
    const final = await boardOf(fieldsOf);
    check("Watch on the page replays the moves to the desktop's final board", watched && final === desktopReplay.final);
    await page.screenshot({ path: path.join(shotsDir, "challenge_watched.png") });
    // And back: the page's own Share, opened on the desktop.
    await until(page, async () => (await ask(page, { cmd: "locate", path: kShare })).active, 60000);
    await page.waitForTimeout(3000);
    await tapObject(page, kShare);
    const pageShared = (await until(page, async () => (await fieldsOf("ChallengeShare", "ChallengeShare"))?.shared)) ?? "";
    const pageCode = pageShared.split("#c=")[1] ?? "";
    check("the page's Share gives a #c= link", pageCode.length > 0, pageShared);
    const back = await desktopBoards(pageCode, true);
    check("the desktop opens the page's code on the same deal", back.dealt === desktopDeal);
    check("and replays the page's moves to the same final board", back.final === desktopReplay.final);
    await context.close();
  }

  // Codes damaged on the way: the menu says why.
  const changed = desktopCode.slice(0, 10) + (desktopCode[10] === "A" ? "B" : "A") + desktopCode.slice(11);
  const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  const newer = desktopCode[0] + alphabet[alphabet.indexOf(desktopCode[1]) + 1] + desktopCode.slice(2);
  for (const [what, code, says] of [["one character changed", changed, "damaged"],
                                    ["cut short", desktopCode.slice(0, 12), "incomplete"],
                                    ["from a newer version", newer, "newer version"]]) {
    const { page, context } = await openPage(code);
    const detail = await until(page, async () => (await pageFields(page)("Canvas/ChallengeRefusal/Card/Detail", "Text"))?.text);
    check(`a code ${what} opens the menu with its message`, (detail ?? "").includes(says), detail ?? "no message on screen");
    await page.screenshot({ path: path.join(shotsDir, `challenge_refused_${says.replace(/ /g, "_")}.png`) });
    const closed = (await tapObject(page, "Canvas/ChallengeRefusal/Card/OkButton")) &&
      (await until(page, async () => !(await ask(page, { cmd: "locate", path: "Canvas/ChallengeRefusal" })).active));
    check(`  and OK puts it away`, !!closed);
    await context.close();
  }
} catch (error) {
  check("the run", false, String(error?.stack ?? error));
} finally {
  await browser.close();
  server.close();
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed > 0 ? 1 : 0;
}
