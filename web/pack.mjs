// Makes the linked page ready to serve and install: the script, the wasm
// and the packed data under content-hashed names (the page maps the names
// the runtime asks for onto them), the web app manifest, the service worker
// with this version's file list, and every text and binary file also
// precompressed (.br, .gz) for the server to send as it is. Usage:
//   node pack.mjs BIN_DIR ICON_192 ICON_512
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

const [binDir, icon192, icon512] = process.argv.slice(2);
const webDir = path.dirname(new URL(import.meta.url).pathname);
const inBin = (name) => path.join(binDir, name);
const hashOf = (bytes) => crypto.createHash("sha256").update(bytes).digest("hex").slice(0, 10);

// What an earlier run left.
for (const name of fs.readdirSync(binDir)) {
  if (/^ringfolio\.[0-9a-f]{10}\.(js|wasm|data)/.test(name) || /^(ringfolio\.|service_worker).*\.(br|gz)$/.test(name)) {
    fs.rmSync(inBin(name));
  }
}

const files = {};  // the runtime's name -> the hashed name
const sizes = {};  // the runtime's name -> bytes
for (const name of ["ringfolio.js", "ringfolio.wasm", "ringfolio.data"]) {
  const bytes = fs.readFileSync(inBin(name));
  const [stem, ext] = [name.slice(0, name.lastIndexOf(".")), name.slice(name.lastIndexOf("."))];
  files[name] = `${stem}.${hashOf(bytes)}${ext}`;
  sizes[name] = bytes.length;
  fs.renameSync(inBin(name), inBin(files[name]));
}
fs.copyFileSync(icon192, inBin("icon-192.png"));
fs.copyFileSync(icon512, inBin("icon-512.png"));

let html = fs.readFileSync(inBin("ringfolio.html"), "utf8");
const script = 'src="ringfolio.js"';
if (!html.includes(script)) throw new Error("ringfolio.html does not load ringfolio.js");
html = html.replace(script, `src="${files["ringfolio.js"]}"`)
  .replace("var ringfolioFiles = {};", `var ringfolioFiles = ${JSON.stringify(files)};`)
  .replace("var ringfolioSizes = {};", `var ringfolioSizes = ${JSON.stringify(sizes)};`);
fs.writeFileSync(inBin("ringfolio.html"), html);

const manifest = {
  name: "Ringfolio",
  short_name: "Ringfolio",
  description: "Stack the picture rings in order on their towers.",
  start_url: "ringfolio.html",
  scope: "./",
  display: "standalone",
  orientation: "portrait",
  theme_color: "#101418",
  background_color: "#101418",
  icons: [
    { src: "icon-192.png", sizes: "192x192", type: "image/png" },
    { src: "icon-512.png", sizes: "512x512", type: "image/png" },
  ],
};
fs.writeFileSync(inBin("ringfolio.webmanifest"), JSON.stringify(manifest, null, 2) + "\n");

// The worker's version is the hash of everything it hands out, so any
// changed file makes a new worker, which the browser installs beside the old.
const precache = ["ringfolio.html", ...Object.values(files), "ringfolio.webmanifest", "icon-192.png", "icon-512.png"];
const version = hashOf(Buffer.concat(precache.map((name) => fs.readFileSync(inBin(name)))));
const worker = fs.readFileSync(path.join(webDir, "service_worker.js"), "utf8")
  .replace('"@VERSION@"', JSON.stringify(version))
  .replace('["@FILES@"]', JSON.stringify(precache));
fs.writeFileSync(inBin("service_worker.js"), worker);

// Precompressed copies of what compresses (PNGs already are).
const rows = [];
for (const name of fs.readdirSync(binDir).sort()) {
  if (!/^(ringfolio\.|service_worker\.js$)/.test(name) || !/\.(html|js|wasm|data|webmanifest)$/.test(name)) continue;
  const bytes = fs.readFileSync(inBin(name));
  const gzip = zlib.gzipSync(bytes, { level: 9 });
  const brotli = zlib.brotliCompressSync(bytes, {
    params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  });
  fs.writeFileSync(inBin(name + ".gz"), gzip);
  fs.writeFileSync(inBin(name + ".br"), brotli);
  rows.push(`${name}: ${bytes.length} raw, ${gzip.length} gzip, ${brotli.length} brotli`);
}
fs.writeFileSync(inBin("sizes.txt"), rows.join("\n") + "\n");
