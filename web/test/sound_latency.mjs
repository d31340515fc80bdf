// Tap-to-sound latency on the page: the time from a finger's touch on a ring
// to its lift sound leaving the browser. The music is turned down to nothing
// first (Settings, by touch), the level is the daily deal; the page's output
// is recorded in an audio worklet, each sound's first loud moment converted
// to the time it is heard (getOutputTimestamp). Usage:
//   node sound_latency.mjs PAGE_DIR [--baseline OTHER_PAGE_DIR] [--lifts N]
// Prints the median and the spread over the lifts for each page.
import path from "node:path";
import { ask, distance, fields, launchBrowser, option as takeOption, phone, serve, shows, touchAt, until } from "./page_driver.mjs";

const args = process.argv.slice(2);
const option = (name, fallback) => takeOption(args, name, fallback);
const baselineDir = option("--baseline", null);
const lifts = Number(option("--lifts", 6));
const pageDirs = [path.resolve(args[0] ?? "build/web/bin"), ...(baselineDir ? [path.resolve(baselineDir)] : [])];


// In the page before it starts: every node bound for the speakers goes
// through a tee that a worklet listens to; touches are kept with their times.
function listen() {
  window.heardAt = [];
  window.liftTouches = [];
  window.addEventListener("touchstart", (event) => {
    if (window.nextIsLift) window.liftTouches.push(event.timeStamp);
    window.nextIsLift = false;
  }, true);
  const connect = AudioNode.prototype.connect;
  const worklet = `registerProcessor("onsets", class extends AudioWorkletProcessor {
    constructor() { super(); this.quiet = 1000; }
    process(inputs) {
      let peak = 0;
      for (const channel of inputs[0] ?? []) for (const v of channel) peak = Math.max(peak, Math.abs(v));
      if (peak > 0.01) {
        if (this.quiet > 30) this.port.postMessage(currentTime);
        this.quiet = 0;
      } else {
        this.quiet++;
      }
      return true;
    }
  });`;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (!(target instanceof AudioDestinationNode)) return connect.call(this, target, ...rest);
    const context = target.context;
    if (!context.tee) {
      context.tee = context.createGain();
      connect.call(context.tee, target);
      const url = URL.createObjectURL(new Blob([worklet], { type: "application/javascript" }));
      context.audioWorklet.addModule(url).then(() => {
        const node = new AudioWorkletNode(context, "onsets");
        const silent = context.createGain();
        silent.gain.value = 0;
        connect.call(context.tee, node);
        connect.call(node, silent);
        connect.call(silent, target);
        node.port.onmessage = (message) => {
          const stamp = context.getOutputTimestamp();
          window.heardAt.push(stamp.performanceTime + (message.data - stamp.contextTime) * 1000);
        };
      });
    }
    return connect.call(this, context.tee, ...rest);
  };
}

const browser = await launchBrowser();

async function touch(page, objectPath) {
  const place = await until(page, async () => {
    const found = await ask(page, { cmd: "locate", path: objectPath });
    return shows(found) ? found : null;
  });
  if (!place) throw new Error(`${objectPath} never showed`);
  await touchAt(page, place.x, place.y);
}

async function measure(origin) {
  const context = await browser.newContext(phone);
  await context.addInitScript(listen);
  const page = await context.newPage();
  page.setDefaultTimeout(90000);
  await page.goto(`${origin}/ringfolio.html`);
  await page.waitForFunction(() => window.ringfolioFirstFrame, null, { timeout: 90000 });
  // The music down to nothing: a touch at the slider's left end.
  await touch(page, "Canvas/MainScreen/SettingsButton");
  const slider = await until(page, async () =>
    (await ask(page, { cmd: "controls" })).controls.find((c) => c.path.endsWith("MusicSlider")));
  const size = await page.evaluate(() => [Module.canvas.clientWidth, Module.canvas.clientHeight]);
  await touchAt(page, (slider.rect[0] + 1) / size[0], (slider.rect[1] + slider.rect[3] / 2) / size[1]);
  await until(page, async () => (await fields(page, "Canvas/SettingsScreen/MusicSlider", "Slider"))?.value < 1);
  await touch(page, "Canvas/SettingsScreen/BackButton");
  await touch(page, "Canvas/MainScreen/DailyButton");
  const board = await until(page, async () => (await ask(page, { cmd: "find", kind: "GameManagerPuzzle" })).objects[0]?.path);
  await page.waitForTimeout(3000);
  // Lifts as a person takes hints: Hint, the lit ring (its lift sound), the marker.
  for (let move = 0; move < lifts; ++move) {
    await until(page, async () => (await fields(page, "Hud/HintButton", "Button"))?.interactable);
    await touch(page, "Hud/HintButton");
    const glow = await until(page, async () => {
      const lit = await ask(page, { cmd: "locate", path: "HintRingGlow" });
      return lit.active ? lit : null;
    });
    if (!glow) break;
    const target = await ask(page, { cmd: "locate", path: "HintTargetGlow" });
    const pieces = (await ask(page, { cmd: "find", kind: "SelectablePuzzle" })).objects.filter(shows);
    const ring = pieces.sort((a, b) => distance(a.position, glow.position) - distance(b.position, glow.position))[0];
    await page.waitForTimeout(500);
    await page.evaluate(() => { window.nextIsLift = true; });
    await touchAt(page, ring.x, ring.y);
    const marker = await until(page, async () => {
      const now = (await ask(page, { cmd: "find", kind: "SelectablePuzzle" })).objects.filter(shows);
      const best = now.filter((o) => o.path !== ring.path)
        .sort((a, b) => distance(a.position, target.position) - distance(b.position, target.position))[0];
      return best && distance(best.position, target.position) < 0.05 ? best : null;
    });
    if (!marker) break;
    await page.waitForTimeout(500);
    await touchAt(page, marker.x, marker.y);
    await until(page, async () => {
      const f = await fields(page, board, "GameManagerPuzzle");
      return f && !f.isSthUp && (await fields(page, "BoardHelp", "PuzzleHint")).hintFrom < 0;
    });
    await page.waitForTimeout(800);
  }
  const { touches, heard } = await page.evaluate(() => ({ touches: window.liftTouches, heard: window.heardAt }));
  await context.close();
  return touches.map((t) => heard.find((h) => h > t && h < t + 500)).map((h, i) => h === undefined ? null : h - touches[i]);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
for (const dir of pageDirs) {
  const served = await serve(dir);
  const latencies = await measure(served.origin);
  served.server.close();
  const heard = latencies.filter((l) => l !== null);
  const name = pageDirs.length > 1 ? (dir === pageDirs[0] ? "this build" : "baseline") : "the page";
  console.log(`${name.padEnd(10)} touch to the lift sound heard: median ${heard.length ? median(heard).toFixed(0) : "-"} ms` +
              ` of ${heard.length} lifts (${heard.map((l) => l.toFixed(0)).join(", ")})` +
              (heard.length < latencies.length ? `, ${latencies.length - heard.length} not heard` : ""));
}
await browser.close();
