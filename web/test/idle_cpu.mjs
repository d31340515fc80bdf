// CPU the page costs when left alone, in Debian's Chromium at a phone's
// size: the whole browser's processes, their CPU time over a span once the
// page has settled and come to rest. Usage:
//   node idle_cpu.mjs PAGE_DIR [SPAN_SECONDS] [--baseline OTHER_PAGE_DIR] [--rounds N] [--only CASE]
// Prints one line per case and page: the share of one core (the median of
// the rounds, each round measuring the pages in turn) and the frames drawn
// over the span; a still page first, the browser's own share. The cases:
// the menu, boards of 5x3 and 5x4, the win card once its animations are
// over (a small board won by touches on the hinted rings, as a person takes
// hints), and seed 34's 5x4 spin deal, whose optimum takes long to find.
import fs from "node:fs";
import path from "node:path";
import { ask, distance, fields, launchBrowser, option as takeOption, phone, serve, shows, touchAt, until } from "./page_driver.mjs";

const args = process.argv.slice(2);
const option = (name, fallback) => takeOption(args, name, fallback);
const baselineDir = option("--baseline", null);
const rounds = Number(option("--rounds", 1));
const only = option("--only", null);
const pageDirs = [path.resolve(args[0] ?? "build/web/bin"), ...(baselineDir ? [path.resolve(baselineDir)] : [])];
const span = Number(args[1] ?? 10);
const settle = Number(process.env.SETTLE_SECONDS ?? 6);

const pages = [];
for (const dir of pageDirs) pages.push(await serve(dir));

const ticksPerSecond = 100;  // USER_HZ on Linux
// Every process under the browser's, and their CPU ticks so far.
function treeTicks(root) {
  const children = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const parent = Number(fields[1]);
      children.set(Number(entry), { parent, ticks: Number(fields[11]) + Number(fields[12]) });
    } catch { /* gone meanwhile */ }
  }
  let total = -(children.get(root)?.ticks ?? 0);
  const stack = [root];
  while (stack.length) {
    const pid = stack.pop();
    const self = children.get(pid);
    if (self) total += self.ticks;
    for (const [child, info] of children) if (info.parent === pid) stack.push(child);
  }
  return total;
}

const browser = await launchBrowser();
// The browser runs under this process; its own (idle) ticks are left out.
const root = process.pid;

const touch = (page, place) => touchAt(page, place.x, place.y);
const framesDrawn = (page) => page.evaluate(() => Module.ringfolioFramesDrawn);

// Wins the board by touches: Hint, the ring it lights, the marker on the
// lit place, until the board is solved. True once it is.
async function winByHints(page) {
  const board = (await ask(page, { cmd: "find", kind: "GameManagerPuzzle" })).objects[0].path;
  const solved = async () => (await fields(page, board, "GameManagerPuzzle"))?.isRowOk === true;
  for (let move = 0; move < 100; ++move) {
    const ready = await until(page, async () => (await solved()) ? "solved"
      : (await fields(page, "Hud/HintButton", "Button"))?.interactable ? "ready" : null);
    if (ready !== "ready") return ready === "solved";
    await touch(page, await ask(page, { cmd: "locate", path: "Hud/HintButton" }));
    const glow = await until(page, async () => {
      const lit = await ask(page, { cmd: "locate", path: "HintRingGlow" });
      return lit.active ? lit : (await solved()) ? "solved" : null;
    });
    if (glow === "solved") return true;
    if (!glow) return false;
    const target = await ask(page, { cmd: "locate", path: "HintTargetGlow" });
    const pieces = (await ask(page, { cmd: "find", kind: "SelectablePuzzle" })).objects.filter(shows);
    const ring = pieces.sort((a, b) => distance(a.position, glow.position) - distance(b.position, glow.position))[0];
    await touch(page, ring);
    const marker = await until(page, async () => {
      const now = (await ask(page, { cmd: "find", kind: "SelectablePuzzle" })).objects.filter(shows);
      const best = now.filter((o) => o.path !== ring.path)
        .sort((a, b) => distance(a.position, target.position) - distance(b.position, target.position))[0];
      return best && distance(best.position, target.position) < 0.05 ? best : null;
    });
    if (!marker) return false;
    await touch(page, marker);
    await until(page, async () => {
      const f = await fields(page, board, "GameManagerPuzzle");
      return f && !f.isSthUp && (await fields(page, "BoardHelp", "PuzzleHint")).hintFrom < 0;
    });
  }
  return solved();
}

// The win card's entrance, stars and counting: over once no frame has been
// drawn for two seconds. Seconds it took, or null if it never rested.
async function cardAtRest(page) {
  const started = Date.now();
  let frames = await framesDrawn(page), quietSince = Date.now();
  while (Date.now() - started < 60000) {
    await page.waitForTimeout(250);
    const now = await framesDrawn(page);
    if (now !== frames) { frames = now; quietSince = Date.now(); }
    if (Date.now() - quietSince >= 2000) return (Date.now() - started) / 1000;
  }
  return null;
}

const cases = [
  { name: "menu", query: "" },
  { name: "board", query: "?puzzle=columns=5,colors=3" },
  { name: "board5x4", query: "?puzzle=columns=5,colors=4" },
  // A small board (turns of a full circle: sorting only) that hints win in a few moves.
  { name: "wincard", query: "?puzzle=columns=3,colors=2,angle=360&seed=2", win: true },
  { name: "seed34-5x4", query: "?puzzle=columns=5,colors=4&seed=34" },
].filter((c) => !only || c.name === only);

// Start-up work done (the deal's search runs in slices of the page's
// frames, for seconds on a loaded machine): two seconds in a row under 5 %
// of a core, far above an idle page and far below a search. Seconds it
// took, or null after a minute.
async function atRest() {
  const started = Date.now();
  let quiet = 0, last = treeTicks(root);
  while (Date.now() - started < 60000) {
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const now = treeTicks(root);
    quiet = now - last < 5 ? quiet + 1 : 0;
    last = now;
    if (quiet >= 2) return (Date.now() - started) / 1000;
  }
  return null;
}

// One measurement: the share of a core over the span, and frames drawn.
async function measure(origin, testCase) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  page.setDefaultTimeout(90000);
  let note = "";
  if (testCase) {
    await page.goto(`${origin}/ringfolio.html${testCase.query}`);
    await page.waitForFunction(() => window.ringfolioFirstFrame, null, { timeout: 90000 });
  } else {
    await page.setContent("<p>A still page, for the browser's own share.</p>");
  }
  await page.waitForTimeout(settle * 1000);
  if (testCase && !testCase.win && (await atRest()) === null) note = ", never at rest";
  if (testCase?.win) {
    if (!(await winByHints(page))) throw new Error(`${testCase.name}: the hints did not win the board`);
    const rested = await cardAtRest(page);
    note = rested === null ? ", the card never came to rest" : `, the card at rest ${rested.toFixed(1)} s after the win`;
  }
  const framesBefore = testCase ? await framesDrawn(page) : 0;
  const before = treeTicks(root);
  await new Promise((resolve) => setTimeout(resolve, span * 1000));
  const after = treeTicks(root);
  const frames = testCase ? (await framesDrawn(page)) - framesBefore : 0;
  await context.close();
  return { share: 100 * (after - before) / ticksPerSecond / span, frames, note };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const results = new Map();  // "case|dir" -> [{ share, frames, note }]
function keep(name, dir, result) {
  const key = `${name}|${dir}`;
  if (!results.has(key)) results.set(key, []);
  results.get(key).push(result);
}
for (let round = 0; round < rounds; ++round) {
  if (!only) keep("still page", "", await measure(null, null));
  for (const testCase of cases) {
    // Each round in turn: this build first in even rounds, the baseline first in odd.
    const order = round % 2 ? [...pages].reverse() : pages;
    for (const served of order) keep(testCase.name, served.dir, await measure(served.origin, testCase));
  }
}
const label = (dir) => (dir === "" ? "" : pages.length > 1 ? ` (${dir === pages[0].dir ? "this build" : "baseline"})` : "");
for (const [key, list] of results) {
  const [name, dir] = key.split("|");
  const shares = list.map((r) => r.share);
  const of = rounds > 1 ? `median of ${rounds} (${shares.map((s) => s.toFixed(1)).join(", ")})` : `over ${span} s`;
  console.log(`${(name + label(dir)).padEnd(24)} ${median(shares).toFixed(2)} % of a core, ${of}; ` +
              `${median(list.map((r) => r.frames))} frames drawn${list[list.length - 1].note}`);
}
await browser.close();
for (const served of pages) served.server.close();
