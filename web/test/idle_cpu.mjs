// CPU the page costs when left alone, in Debian's Chromium at a phone's
// size: the whole browser's processes, their CPU time over a span once the
// page has settled. Usage:
//   node idle_cpu.mjs PAGE_DIR [SPAN_SECONDS]
// Prints one line per case: its name and the share of one core; a still
// page first, the browser's own share.
import { chromium } from "playwright-core";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const pageDir = path.resolve(process.argv[2] ?? "build/web/bin");
const span = Number(process.argv[3] ?? 10);
const settle = Number(process.env.SETTLE_SECONDS ?? 6);
const chromiumPath = process.env.CHROMIUM ?? "/usr/bin/chromium";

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

const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ["--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--ignore-gpu-blocklist", "--no-sandbox"],
});
// The browser runs under this process; its own (idle) ticks are left out.
const root = process.pid;
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

async function measure(name, file, query = "") {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  page.setDefaultTimeout(90000);
  if (file) {
    await page.goto(`${origin}/${file}${query}`);
    await page.waitForFunction(() => window.ringfolioFirstFrame, null, { timeout: 90000 });
  } else {
    await page.setContent("<p>A still page, for the browser's own share.</p>");
  }
  await new Promise((resolve) => setTimeout(resolve, settle * 1000));
  const before = treeTicks(root);
  await new Promise((resolve) => setTimeout(resolve, span * 1000));
  const after = treeTicks(root);
  console.log(`${name.padEnd(10)} ${(100 * (after - before) / ticksPerSecond / span).toFixed(2)} % of a core over ${span} s`);
  await context.close();
}

await measure("still page", "");
await measure("menu", "ringfolio.html");
await measure("board", "ringfolio.html", "?puzzle=columns=5,colors=3");
await measure("board5x4", "ringfolio.html", "?puzzle=columns=5,colors=4");
await browser.close();
server.close();
