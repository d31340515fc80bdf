// Serves the page's folder on this machine only, sending the precompressed
// copy (.br, else .gz) that the browser accepts, with the Content-Encoding
// that says so; content-hashed files may be cached for good, the rest is
// asked again each time (the page, the worker, the manifest). Usage:
//   node serve.mjs DIR [PORT]
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".webmanifest": "application/manifest+json", ".png": "image/png",
};

// `options.offline()` true: every request fails, as with no network.
// `server.bytesSent` counts the bodies sent.
export function createPageServer(dir, options = {}) {
  const root = path.resolve(dir);
  const server = http.createServer((request, response) => {
    if (options.offline?.()) { request.socket.destroy(); return; }
    let name;
    try { name = path.normalize(decodeURIComponent(new URL(request.url, "http://page").pathname)); } catch {
      response.writeHead(400); response.end(); return;
    }
    const file = path.join(root, name);
    if (!file.startsWith(root + path.sep)) { response.writeHead(403); response.end(); return; }
    const accepted = String(request.headers["accept-encoding"] ?? "");
    const encodings = [["br", ".br"], ["gzip", ".gz"]].filter(([token]) => new RegExp(`\\b${token}\\b`).test(accepted));
    const send = (body, encoding) => {
      const headers = {
        "content-type": types[path.extname(file)] ?? "application/octet-stream",
        "cache-control": /\.[0-9a-f]{10}\./.test(path.basename(file)) ? "public, max-age=31536000, immutable" : "no-cache",
        "vary": "accept-encoding",
      };
      if (encoding) headers["content-encoding"] = encoding;
      response.writeHead(200, headers);
      server.bytesSent += body.length;
      response.end(body);
    };
    const tryNext = (index) => {
      if (index === encodings.length) {
        fs.readFile(file, (error, body) => {
          if (error) { response.writeHead(404); response.end(); return; }
          send(body, null);
        });
        return;
      }
      fs.readFile(file + encodings[index][1], (error, body) => error ? tryNext(index + 1) : send(body, encodings[index][0]));
    };
    tryNext(0);
  });
  server.bytesSent = 0;
  return server;
}

if (process.argv[1] && path.resolve(process.argv[1]) === path.resolve(new URL(import.meta.url).pathname)) {
  const [dir = "build/web/bin", port = "8080"] = process.argv.slice(2);
  createPageServer(dir).listen(Number(port), "127.0.0.1", () => {
    console.log(`Serving ${dir} on http://127.0.0.1:${port}/ringfolio.html`);
  });
}
