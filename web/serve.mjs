// Serves the built page on a loopback port: the right types for .wasm and .data, gzip when the
// browser takes it (cached per file), and no caching, so a rebuilt game is what the page loads.
//   node web/serve.mjs DIR [PORT]      PORT 0 picks a free one; the URL is printed once listening
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

const root = path.resolve(process.argv[2] || ".");
const port = Number(process.argv[3] || 8437);
const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm", ".data": "application/octet-stream", ".json": "application/json",
  ".png": "image/png", ".ico": "image/x-icon",
};
const gzipped = new Map();  // file -> {mtimeMs, body}

function gzipOf(file, stat) {
  const hit = gzipped.get(file);
  if (hit && hit.mtimeMs === stat.mtimeMs) return hit.body;
  const body = zlib.gzipSync(fs.readFileSync(file), {level: 6});
  gzipped.set(file, {mtimeMs: stat.mtimeMs, body});
  return body;
}

const server = http.createServer((req, res) => {
  let rel;
  try { rel = decodeURIComponent(new URL(req.url, "http://x").pathname); } catch { res.writeHead(400).end(); return; }
  if (rel.endsWith("/")) rel += "index.html";
  const file = path.join(root, path.normalize(rel));
  if (!file.startsWith(root + path.sep)) { res.writeHead(403).end(); return; }
  let stat;
  try { stat = fs.statSync(file); } catch { stat = null; }
  if (!stat || !stat.isFile()) { res.writeHead(404, {"Content-Type": "text/plain"}).end("not found\n"); return; }
  const headers = {"Content-Type": types[path.extname(file)] || "application/octet-stream", "Cache-Control": "no-store"};
  if (/\bgzip\b/.test(req.headers["accept-encoding"] || "")) {
    const body = gzipOf(file, stat);
    res.writeHead(200, {...headers, "Content-Encoding": "gzip", "Content-Length": body.length});
    res.end(req.method === "HEAD" ? undefined : body);
  } else {
    res.writeHead(200, {...headers, "Content-Length": stat.size});
    if (req.method === "HEAD") res.end(); else fs.createReadStream(file).pipe(res);
  }
});
server.listen(port, "127.0.0.1", () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});
