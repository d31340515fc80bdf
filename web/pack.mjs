// Makes the linked page ready to serve and install: the script, the wasm
// and the packed data under content-hashed names (the page maps the names
// the runtime asks for onto them), the content fetched after the first menu
// frame in a file of its own, the web app manifest, the service worker
// with this version's file list, and every text and binary file also
// precompressed (.br, .gz) for the server to send as it is. Usage:
//   node pack.mjs BIN_DIR ICON_192 ICON_512 CONTENT_DIR PICTURES_DIR LATE_PATTERN...
// The content's PNGs are left out of the preloaded data: PICTURES_DIR holds
// each one's lossless WebP (the same relative path, ending .webp), which is
// what the page sends and the browser decodes. The patterns (`*` any run of
// characters but "/", `[0-9]` one digit) name those fetched after the first
// menu frame; the others (the chapter cards) come in the page itself.
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

const [binDir, icon192, icon512, contentDir, picturesDir, ...latePatterns] = process.argv.slice(2);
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
// The pictures: those fetched late in one file of their WebP files end to
// end, with each one's place and length; the others in the page, in base64.
// For each also a PNG header of its size (the signature, the header chunk
// and the start of the image data: the game reads a picture's size as it
// builds the menu). The page writes these as the files, and hands over the
// pixels the browser decodes from the WebP file. The header says RGBA,
// which is what the game is handed; the pictures have two sizes, so the
// headers cost little.
const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
const crc32 = (bytes) => {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
};
const pngHeader = (width, height) => {
  const chunk = Buffer.alloc(17);
  chunk.write("IHDR", 0, "latin1");
  chunk.writeUInt32BE(width, 4);
  chunk.writeUInt32BE(height, 8);
  chunk[12] = 8;  // bits a channel
  chunk[13] = 6;  // RGBA
  const words = Buffer.alloc(16);
  words.writeUInt32BE(13, 0);
  words.writeUInt32BE(crc32(chunk), 4);
  words.write("IDAT", 12, "latin1");  // after a length of 0 at 8: a reader stops there
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), words.subarray(0, 4), chunk,
                        words.subarray(4, 16)]);
};
const late = { entries: [], early: [] };
if (contentDir) {
  const matchers = latePatterns.map((pattern) => new RegExp("^" + pattern.replace(/[.+^${}()|\\]/g, "\\$&")
    .replace(/\*/g, "[^/]*") + "$"));
  const chunks = [];
  let offset = 0;
  const walk = (relative) => {
    for (const entry of fs.readdirSync(path.join(contentDir, relative), { withFileTypes: true }).sort((a, b) => a.name < b.name ? -1 : 1)) {
      const name = relative ? `${relative}/${entry.name}` : entry.name;
      if (entry.isDirectory()) walk(name);
      else if (name.endsWith(".png")) {
        const bytes = fs.readFileSync(path.join(contentDir, name));
        if (bytes.length < 24 || bytes.subarray(12, 16).toString("latin1") !== "IHDR")
          throw new Error(`${name}: not a PNG with its header`);
        const header = pngHeader(bytes.readUInt32BE(16), bytes.readUInt32BE(20)).toString("base64");
        const webp = fs.readFileSync(path.join(picturesDir, name.replace(/\.png$/, ".webp")));
        if (webp.subarray(0, 4).toString("latin1") !== "RIFF" || webp.subarray(8, 12).toString("latin1") !== "WEBP")
          throw new Error(`${name}: its WebP file is not one`);
        if (matchers.some((matcher) => matcher.test(name))) {
          late.entries.push([name, offset, webp.length, header]);
          chunks.push(webp);
          offset += webp.length;
        } else {
          late.early.push([name, webp.toString("base64"), header]);
        }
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
