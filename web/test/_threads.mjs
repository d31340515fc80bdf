import { chromium } from "playwright-core";
import fs from "node:fs"; import http from "node:http"; import path from "node:path";
const pageDir = path.resolve(process.argv[2]);
const server = http.createServer((q, r) => { const f = path.join(pageDir, new URL(q.url, "http://x").pathname);
  fs.readFile(f, (e, b) => { if (e) { r.writeHead(404); r.end(); return; }
  r.writeHead(200, { "content-type": f.endsWith(".wasm") ? "application/wasm" : f.endsWith(".js") ? "text/javascript" : f.endsWith(".html") ? "text/html" : "application/octet-stream" }); r.end(b); }); });
await new Promise((res) => server.listen(0, "127.0.0.1", res));
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--ignore-gpu-blocklist", "--no-sandbox"] });
function ours(pid) {
  for (let p = Number(pid), hops = 0; p > 1 && hops < 20; ++hops) {
    if (p === process.pid) return true;
    try { const st = fs.readFileSync(`/proc/${p}/stat`, "utf8"); p = Number(st.slice(st.lastIndexOf(")") + 2).split(" ")[1]); } catch { return false; }
  }
  return false;
}
function threads() {
  const out = new Map();
  for (const pid of fs.readdirSync("/proc").filter((e) => /^\d+$/.test(e) && ours(e))) {
    let cmd; try { cmd = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8"); } catch { continue; }
    if (!cmd.includes("chromium")) continue;
    const type = (/--type=([\w-]+)/.exec(cmd) || [, "browser"])[1] + (/--utility-sub-type=([\w.]+)/.exec(cmd)?.[1] ? ":" + /--utility-sub-type=([\w.]+)/.exec(cmd)[1] : "");
    let tids; try { tids = fs.readdirSync(`/proc/${pid}/task`); } catch { continue; }
    for (const tid of tids) {
      try { const st = fs.readFileSync(`/proc/${pid}/task/${tid}/stat`, "utf8");
        const comm = st.slice(st.indexOf("(") + 1, st.lastIndexOf(")"));
        const f = st.slice(st.lastIndexOf(")") + 2).split(" ");
        out.set(`${pid}/${tid}`, { name: `${type} ${comm}`, ticks: Number(f[11]) + Number(f[12]) }); } catch {}
    }
  }
  return out;
}
const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
const page = await context.newPage();
const q = process.argv[3] ?? "";
if (q.startsWith("audio-only")) {
  const hint = q.split(":")[1] ?? "interactive";
  await page.setContent("<p>x</p>");
  await page.evaluate((h) => { const c = new AudioContext({ latencyHint: isNaN(Number(h)) ? h : Number(h) }); window.lat = [c.baseLatency, c.outputLatency]; const b = c.createBuffer(1, 44100, 44100); const s = c.createBufferSource(); s.buffer = b; s.loop = true; s.connect(c.destination); s.start(); window.c = c; }, hint);
} else {
  await page.goto(`http://127.0.0.1:${server.address().port}/ringfolio.html${q}`);
  await page.waitForFunction(() => window.ringfolioFirstFrame, null, { timeout: 90000 });
}
await page.waitForTimeout(6000);
if (q.startsWith("audio-only")) console.log(q, await page.evaluate(() => JSON.stringify([c.baseLatency, c.outputLatency, c.sampleRate])));
const a = threads(); await page.waitForTimeout(Number(process.env.SPAN ?? 10) * 1000); const b = threads();
const sums = new Map();
for (const [k, v] of b) { const d = v.ticks - (a.get(k)?.ticks ?? 0); if (d > 0) sums.set(v.name, (sums.get(v.name) ?? 0) + d); }
let total = 0; for (const d of sums.values()) total += d;
console.log(`total ${(total / Number(process.env.SPAN ?? 10)).toFixed(2)} %`);
for (const [n, d] of [...sums].sort((x, y) => y[1] - x[1]).slice(0, 12)) console.log(`${(d / Number(process.env.SPAN ?? 10)).toFixed(1).padStart(5)} % ${n}`);
await browser.close(); server.close();
