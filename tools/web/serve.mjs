// Serves the built page on 127.0.0.1 with the headers threads need (cross-origin isolation), compressed
// with gzip when the browser takes it, and prints the address.
//   node tools/web/serve.mjs DIR [PORT]      (PORT 0: any free port)
// With TOVO_SERVE_LOG=1 each answer is also one line "sent STATUS BYTES PATH" (the transfer benchmark).
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';

const root = resolve(process.argv[2] || '.');
const port = Number(process.argv[3] ?? 8026);
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
  '.json': 'application/json', '.txt': 'text/plain; charset=utf-8',
};
const compressed = new Map();  // path -> { mtimeMs, body }

async function answer(request, response) {
  const url = new URL(request.url, 'http://127.0.0.1');
  let path = decodeURIComponent(url.pathname);
  if (path.endsWith('/')) path += 'index.html';
  // Only files below the root: a path that climbs out is refused.
  const file = normalize(join(root, path));
  if (file !== root && !file.startsWith(root + sep)) {
    response.writeHead(403).end();
    return;
  }
  let info;
  try {
    info = await stat(file);
  } catch {
    response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
    return;
  }
  if (!info.isFile()) {
    response.writeHead(404).end();
    return;
  }
  // A validator, so that a revisit (and the service worker's first caching) costs no second transfer.
  const etag = `"${info.size.toString(36)}-${Math.floor(info.mtimeMs).toString(36)}"`;
  const headers = {
    ETag: etag,
    'Content-Type': types[extname(file)] || 'application/octet-stream',
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
    'Cross-Origin-Resource-Policy': 'same-origin',
    'Cache-Control': 'no-cache',
    Vary: 'Accept-Encoding',
  };
  if (request.headers['if-none-match'] === etag) {
    response.writeHead(304, headers).end();
    logSent(304, 0, path);
    return;
  }
  let body;
  if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
    let entry = compressed.get(file);
    if (!entry || entry.mtimeMs !== info.mtimeMs) {
      entry = { mtimeMs: info.mtimeMs, body: gzipSync(await readFile(file), { level: 9 }) };
      compressed.set(file, entry);
    }
    body = entry.body;
    headers['Content-Encoding'] = 'gzip';
  } else {
    body = await readFile(file);
  }
  headers['Content-Length'] = body.length;
  response.writeHead(200, headers);
  response.end(request.method === 'HEAD' ? undefined : body);
  logSent(200, request.method === 'HEAD' ? 0 : body.length, path);
}

function logSent(status, bytes, path) {
  if (process.env.TOVO_SERVE_LOG === '1') console.log(`sent ${status} ${bytes} ${path}`);
}

const server = createServer((request, response) => {
  answer(request, response).catch((err) => {
    console.error('serve: ' + err.message);
    if (!response.headersSent) response.writeHead(500);
    response.end();
  });
});
server.listen(port, '127.0.0.1', () => {
  console.log(`serving ${root} at http://127.0.0.1:${server.address().port}/`);
});
