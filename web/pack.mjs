// Makes the linked page ready to serve and install: the script, the wasm
// and the packed data under content-hashed names (the page maps the names
// the runtime asks for onto them), the content fetched after the first menu
// frame in a file of its own, the web app manifest, the service worker
// with this version's file list, and every text and binary file also
// precompressed (.br, .gz) for the server to send as it is. Usage:
//   node pack.mjs BIN_DIR ICON_192 ICON_512 CONTENT_DIR LATE_DIR LATE_PATTERN...
// The patterns (`*` any run of characters but "/", `[0-9]` one digit) name
// the content PNGs left out of the preloaded data; LATE_DIR holds each one's
// lossless WebP (the same relative path, ending .webp), which is what the
// page fetches and the browser decodes.
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

const [binDir, icon192, icon512, contentDir, lateDir, ...latePatterns] = process.argv.slice(2);
const webDir = path.dirname(new URL(import.meta.url).pathname);
const inBin = (name) => path.join(binDir, name);
const hashOf = (bytes) => crypto.createHash("sha256").update(bytes).digest("hex").slice(0, 10);

// What an earlier run left.
for (const name of fs.readdirSync(binDir)) {
  if (/^ringfolio\.(late\.)?[0-9a-f]{10}\.(js|wasm|data)/.test(name) || /^(ringfolio\.|service_worker).*\.(br|gz)$/.test(name)) {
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
// The late content: one file of the pictures' WebP files end to end, and
// for each its place, its length and its PNG's header (every chunk up to
// the image data: the game reads a picture's size as it builds the menu;
// the page writes these as files, and hands over the pixels the browser
// decodes from the WebP file once it has arrived).
const late = { entries: [] };
if (contentDir && latePatterns.length > 0) {
  const matchers = latePatterns.map((pattern) => new RegExp("^" + pattern.replace(/[.+^${}()|\\]/g, "\\$&")
    .replace(/\*/g, "[^/]*") + "$"));
  const chunks = [];
  let offset = 0;
  const walk = (relative) => {
    for (const entry of fs.readdirSync(path.join(contentDir, relative), { withFileTypes: true }).sort((a, b) => a.name < b.name ? -1 : 1)) {
      const name = relative ? `${relative}/${entry.name}` : entry.name;
      if (entry.isDirectory()) walk(name);
      else if (matchers.some((matcher) => matcher.test(name))) {
        const bytes = fs.readFileSync(path.join(contentDir, name));
        let end = 8;
        while (end + 8 <= bytes.length && bytes.subarray(end + 4, end + 8).toString("latin1") !== "IDAT")
          end += 12 + bytes.readUInt32BE(end);
        if (bytes.subarray(12, 16).toString("latin1") !== "IHDR" || end + 8 > bytes.length)
          throw new Error(`${name}: not a PNG with its header and image data`);
        // With the image data's length and type: a reader stops there.
        const header = bytes.subarray(0, end + 8);
        const webp = fs.readFileSync(path.join(lateDir, name.replace(/\.png$/, ".webp")));
        if (webp.subarray(0, 4).toString("latin1") !== "RIFF" || webp.subarray(8, 12).toString("latin1") !== "WEBP")
          throw new Error(`${name}: its WebP file is not one`);
        late.entries.push([name, offset, webp.length, header.toString("base64")]);
        chunks.push(webp);
        offset += webp.length;
      }
    }
  };
  walk("");
  if (late.entries.length > 0) {
    const bytes = Buffer.concat(chunks);
    late.file = `ringfolio.late.${hashOf(bytes)}.data`;
    late.size = bytes.length;
    fs.writeFileSync(inBin(late.file), bytes);
  }
}

fs.copyFileSync(icon192, inBin("icon-192.png"));
fs.copyFileSync(icon512, inBin("icon-512.png"));

let html = fs.readFileSync(inBin("ringfolio.html"), "utf8");
const script = 'src="ringfolio.js"';
if (!html.includes(script)) throw new Error("ringfolio.html does not load ringfolio.js");
html = html.replace(script, `src="${files["ringfolio.js"]}"`)
  .replace("var ringfolioFiles = {};", `var ringfolioFiles = ${JSON.stringify(files)};`)
  .replace("var ringfolioSizes = {};", `var ringfolioSizes = ${JSON.stringify(sizes)};`)
  .replace("var ringfolioLate = {};", `var ringfolioLate = ${JSON.stringify(late)};`);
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
const precache = ["ringfolio.html", ...Object.values(files), ...(late.file ? [late.file] : []),
  "ringfolio.webmanifest", "icon-192.png", "icon-512.png"];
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
