// What the page takes from the browser for the accessibility choices:
// reduced motion on by default where the browser asks for it
// (prefers-reduced-motion), and the haptics switch usable only where the
// browser can vibrate. Usage:
//   node accessibility.mjs PAGE_DIR
// Ends with one line "N passed, N failed"; exit status 1 when any failed.
import { chromium } from "playwright-core";
import path from "node:path";
import { createPageServer } from "../serve.mjs";

const pageDir = path.resolve(process.argv[2] ?? "build/web/bin");
const chromiumPath = process.env.CHROMIUM ?? "/usr/bin/chromium";

let passed = 0, failed = 0;
function check(name, ok, detail = "") {
  if (ok) passed++; else failed++;
  console.log(`${ok ? "PASS" : "FAIL"} ${name}${detail ? ` (${detail})` : ""}`);
}

const server = createPageServer(pageDir, {});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ["--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--ignore-gpu-blocklist", "--no-sandbox"],
});
const kPanel = "Canvas/SettingsScreen/AccessibilityPanel/";

// The switch captions the Settings screen would show, and whether the
// haptics switch takes presses.
async function switchesOn(options, withoutVibration) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, ...options });
  if (withoutVibration) await context.addInitScript(() => { delete Navigator.prototype.vibrate; });
  const page = await context.newPage();
  page.setDefaultTimeout(90000);
  await page.goto(`${origin}/ringfolio.html`);
  await page.waitForFunction(() => window.ringfolioFirstFrame, null, { timeout: 90000 });
  const ask = async (query) =>
    JSON.parse(await page.evaluate((q) => Module.ccall("ringfolio_query", "string", ["string"], [q]), JSON.stringify(query)));
  const fields = async (objectPath, kind) => {
    const answer = await ask({ cmd: "object", path: objectPath });
    return answer.ok ? answer.object.components.find((c) => c.kind === kind)?.fields ?? null : null;
  };
  let motion = null;
  for (const end = Date.now() + 30000; Date.now() < end && !motion; await page.waitForTimeout(200))
    motion = (await fields(kPanel + "ReducedMotionSwitch/Label", "Text"))?.text || null;
  const haptics = await fields(kPanel + "HapticsSwitch/Label", "Text");
  const hapticsButton = await fields(kPanel + "HapticsSwitch", "Button");
  await context.close();
  return { motion, haptics: haptics?.text, hapticsUsable: hapticsButton?.interactable };
}

try {
  const asked = await switchesOn({ reducedMotion: "reduce" });
  check("reduced motion is on where the browser asks for it", asked.motion === "On", asked.motion);
  const plain = await switchesOn({ reducedMotion: "no-preference" });
  check("and off where it does not", plain.motion === "Off", plain.motion);
  check("the haptics switch is usable where the browser can vibrate", plain.haptics === "Off" && plain.hapticsUsable === true,
        `${plain.haptics}, ${plain.hapticsUsable}`);
  const still = await switchesOn({}, true);
  check("and shown unavailable where it cannot", still.haptics === "Unavailable" && still.hapticsUsable === false,
        `${still.haptics}, ${still.hapticsUsable}`);
} catch (error) {
  check("the run", false, String(error?.stack ?? error));
} finally {
  await browser.close();
  server.close();
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed > 0 ? 1 : 0;
}
