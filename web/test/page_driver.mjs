// What the measuring scripts (idle_cpu.mjs, sound_latency.mjs) share: a
// plain server for a page folder, the browser, a phone's shape, and the
// game's query hook and touches, pressing only what a person could press.
import { chromium } from "playwright-core";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

// One server per page folder, each on its own port (its own origin).
export async function serve(pageDir) {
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
  return { server, origin: `http://127.0.0.1:${server.address().port}`, dir: pageDir };
}

// WebGL 2 in software (SwiftShader): there is no GPU here.
export function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    args: ["--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--ignore-gpu-blocklist", "--no-sandbox"],
  });
}

export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// Takes `--name value` out of `args`; `fallback` when it is not there.
export function option(args, name, fallback) {
  const at = args.indexOf(name);
  if (at < 0) return fallback;
  const [, value] = args.splice(at, 2);
  return value;
}

export async function ask(page, query) {
  return JSON.parse(await page.evaluate((q) => Module.ccall("ringfolio_query", "string", ["string"], [q]),
                                        JSON.stringify(query)));
}
export async function fields(page, objectPath, kind) {
  const answer = await ask(page, { cmd: "object", path: objectPath });
  return answer.ok ? answer.object.components.find((c) => c.kind === kind)?.fields ?? null : null;
}
// On screen and pressable: active, with a point inside the canvas.
export const shows = (o) => o && o.ok !== false && o.active && o.x > 0 && o.x < 1 && o.y > 0 && o.y < 1;
export const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
// Polls until `probe` gives something truthy; null after `ms`.
export async function until(page, probe, ms = 30000) {
  for (const end = Date.now() + ms; Date.now() < end; await page.waitForTimeout(100)) {
    const value = await probe();
    if (value) return value;
  }
  return null;
}
// A finger at (x, y), in parts of the canvas.
export async function touchAt(page, x, y) {
  const box = await page.locator("#canvas").boundingBox();
  await page.touchscreen.tap(box.x + x * box.width, box.y + y * box.height);
}
