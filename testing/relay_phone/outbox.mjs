// The simulated phone's storage over HTTP, the stand-in for the USB cable: a folder laid out as
// the folder devices are (device.json with {"name"}, a folder per storage) served as
//   GET /device          {"name": ...}
//   GET /children/<id>   [{"id", "name", "size"}] of the object <id> ("DEVICE": the storages)
//   GET /object/<id>     the object's bytes
// Object ids are paths below the folder. Faults come from the JSON file given by --faults, read
// again at every request: {"vanish": true} (every answer 503), {"stall": true} (object bodies
// never come), {"cutAfter": K} (object bodies end after K bytes with the connection cut),
// {"hideNames": [id, ...]} (listed without a name), {"failListing": [id, ...]} (500).
//
//   node outbox.mjs --port PORT --root DIR [--faults FILE]
import { createServer } from 'node:http';
import { readFileSync, readdirSync, statSync, createReadStream } from 'node:fs';
import { join, resolve, relative, sep } from 'node:path';

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at >= 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

const port = Number(option('--port', '0'));
const root = resolve(option('--root', '.'));
const faultsFile = option('--faults', '');

function faults() {
  if (!faultsFile) return {};
  try {
    return JSON.parse(readFileSync(faultsFile, 'utf8'));
  } catch {
    return {};
  }
}

// The object's path inside the folder; null for ids that climb out of it.
function pathOf(id) {
  if (id === 'DEVICE') return root;
  const path = resolve(root, id);
  const inside = relative(root, path);
  if (inside === '' || inside.startsWith('..') || inside.startsWith(sep)) return null;
  return path;
}

function reply(res, status, body, type = 'application/json') {
  res.writeHead(status, { 'Content-Type': type, 'Content-Length': Buffer.byteLength(body) });
  res.end(body);
}

function listChildren(id, f) {
  const folder = pathOf(id);
  if (folder === null) return null;
  const names = readdirSync(folder).sort();
  const out = [];
  for (const name of names) {
    const path = join(folder, name);
    const info = statSync(path);
    if (id === 'DEVICE' && (name === 'device.json' || !info.isDirectory())) continue;
    const child = id === 'DEVICE' ? name : `${id}/${name}`;
    const entry = { id: child, size: info.isFile() ? info.size : 0 };
    if (!(f.hideNames ?? []).includes(child)) entry.name = name;
    out.push(entry);
  }
  return out;
}

function sendObject(req, res, id, f) {
  const path = pathOf(id);
  let info;
  try {
    info = path === null ? null : statSync(path);
  } catch {
    info = null;
  }
  if (info === null || !info.isFile()) return reply(res, 404, '{"error":"no such object"}');
  res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': info.size });
  if (f.stall) {
    res.flushHeaders();
    return;  // the body never comes; the client's read time-out ends the wait
  }
  const cut = Number.isInteger(f.cutAfter) ? f.cutAfter : null;
  if (cut === null) {
    createReadStream(path).pipe(res);
    return;
  }
  const stream = createReadStream(path, { start: 0, end: Math.max(cut - 1, 0) });
  if (cut === 0) {
    req.socket.destroy();
    return;
  }
  stream.on('data', (piece) => res.write(piece));
  stream.on('end', () => res.socket?.destroy());
}

const server = createServer((req, res) => {
  const f = faults();
  if (f.vanish) return reply(res, 503, '{"error":"the phone is not attached"}');
  const url = new URL(req.url, 'http://outbox');
  try {
    if (req.method !== 'GET') return reply(res, 405, '{"error":"read only"}');
    if (url.pathname === '/device') {
      let name = '';
      try {
        name = JSON.parse(readFileSync(join(root, 'device.json'), 'utf8')).name ?? '';
      } catch {}
      return reply(res, 200, JSON.stringify({ name }));
    }
    if (url.pathname.startsWith('/children/')) {
      const id = decodeURIComponent(url.pathname.slice('/children/'.length));
      if ((f.failListing ?? []).includes(id)) return reply(res, 500, '{"error":"listing failed"}');
      const children = listChildren(id, f);
      if (children === null) return reply(res, 404, '{"error":"no such object"}');
      return reply(res, 200, JSON.stringify(children));
    }
    if (url.pathname.startsWith('/object/')) {
      return sendObject(req, res, decodeURIComponent(url.pathname.slice('/object/'.length)), f);
    }
    return reply(res, 404, '{"error":"unknown path"}');
  } catch (e) {
    return reply(res, 500, JSON.stringify({ error: String(e) }));
  }
});

server.listen(port, '127.0.0.1');
