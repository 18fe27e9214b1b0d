// A small static file server for the web build: `node server.mjs DIR [PORT]` prints the URL it serves.
// Where the build has a file precompressed beside it (X.br, X.gz, written with it by web/webapp.py) and the
// browser takes that encoding, the compressed bytes go out as they are.
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.png': 'image/png', '.ico': 'image/x-icon',
  '.webmanifest': 'application/manifest+json',
};
const encodings = [['br', '.br'], ['gzip', '.gz']];

// The precompressed form of `path` the request accepts, unless it is older than the file itself.
function precompressed(path, accepted, mtimeMs) {
  const accepts = (accepted || '').split(',').map((e) => e.trim().split(';')[0]);
  for (const [encoding, suffix] of encodings) {
    if (!accepts.includes(encoding)) continue;
    try {
      const s = statSync(path + suffix);
      if (s.isFile() && s.mtimeMs >= mtimeMs) return { encoding, path: path + suffix, size: s.size };
    } catch {}
  }
  return null;
}

export function serve(dir, port = 0, host = '127.0.0.1') {
  const root = resolve(dir);
  const server = createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    let path = normalize(join(root, decodeURIComponent(url.pathname)));
    if (!path.startsWith(root)) { res.writeHead(403).end(); return; }
    try {
      if (statSync(path).isDirectory()) path = join(path, 'index.html');
      const stat = statSync(path);
      const packed = precompressed(path, req.headers['accept-encoding'], stat.mtimeMs);
      res.setHeader('Content-Type', types[extname(path)] || 'application/octet-stream');
      res.setHeader('Content-Length', packed ? packed.size : stat.size);
      res.setHeader('Cache-Control', 'no-cache');
      res.setHeader('Vary', 'Accept-Encoding');
      if (packed) res.setHeader('Content-Encoding', packed.encoding);
      res.writeHead(200);
      if (req.method === 'HEAD') { res.end(); return; }
      createReadStream(packed ? packed.path : path).pipe(res);
    } catch {
      res.writeHead(404).end('not found');
    }
  });
  return new Promise((ok) => server.listen(port, host, () => ok(server)));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const dir = process.argv[2] || '.';
  const port = Number(process.argv[3] || 8080);
  const server = await serve(dir, port);
  console.log(`Mealcourt is served at http://localhost:${server.address().port}/`);
}
