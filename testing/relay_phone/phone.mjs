// The simulated phone app: the relay's peer, played on Node's crypto and `ws`.
//
//   node phone.mjs --service URL --key KEY --ca FILE --email E --password P --device-id ID
//                  --outbox DIR [--name N] [--status-ms 6000] [--route FROM=TO]...
//
// It signs in to the account service, joins the relay topic and tracks its presence
// {platform "android", name, deviceId}. It answers "pair_req" with "pair_resp" and prints the
// comparison code; then it waits for a control line. It opens each sealed coordination message,
// fetches every range under "assign" from the manifest's `url` (a --route prefix FROM is replaced
// by TO: the phone's "mobile" path), leaves `<dl>_<id>.chunk` and its `.json` manifest in the
// outbox, reports the chunk "ready" and deletes both files once the computer acknowledges them.
// Its sealed status goes out every --status-ms with a rising "seq".
//
// Events go to standard output, one JSON object a line ({"event": ...}). Control lines come on
// standard input:
//   approve | decline                the user's answer to the code on the screen
//   fault NAME [ARG] | fault clear   never-list, stop-reporting, wrong-block, wrong-digest,
//                                    extra-byte, release REASON, error CODE, replay-seq, swap-ad,
//                                    short-key
import { readFileSync, writeFileSync, renameSync, unlinkSync, readdirSync, statSync, mkdirSync } from 'node:fs';
import { createHash, randomBytes } from 'node:crypto';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import http from 'node:http';
import https from 'node:https';
import WebSocket from 'ws';
import * as wire from './pairing_crypto.mjs';

const BLOCK_SIZE = 4194304;

function options(argv) {
  const out = { routes: [], statusMs: 6000, name: 'Simulated phone' };
  for (let i = 2; i < argv.length; i += 2) {
    const [flag, value] = [argv[i], argv[i + 1]];
    if (flag === '--route') out.routes.push(value.split('=', 2));
    else if (flag === '--status-ms') out.statusMs = Number(value);
    else out[flag.slice(2).replace(/-(.)/g, (_, c) => c.toUpperCase())] = value;
  }
  return out;
}

const opts = options(process.argv);
const ca = opts.ca ? readFileSync(opts.ca) : undefined;

function emit(event, fields = {}) {
  process.stdout.write(`${JSON.stringify({ event, ...fields })}\n`);
}

// One HTTPS request to the account service; resolves to {status, body}.
function service(method, path, body, token) {
  return new Promise((resolve, reject) => {
    const url = new URL(path, opts.service);
    const text = body === undefined ? undefined : JSON.stringify(body);
    const headers = { apikey: opts.key, 'Content-Type': 'application/json' };
    if (token) headers.Authorization = `Bearer ${token}`;
    const req = https.request(url, { method, headers, ca, agent: false }, (res) => {
      let data = '';
      res.setEncoding('utf8');
      res.on('data', (piece) => (data += piece));
      res.on('end', () => resolve({ status: res.statusCode, body: data }));
    });
    req.on('error', reject);
    if (text !== undefined) req.write(text);
    req.end();
  });
}

// The state of the pairing and of the work.
const phone = {
  token: null,
  userId: null,
  socket: null,
  ref: 2,
  topic: null,
  offer: null,       // the pairing being answered: {computerId, key, pair key, code, pairing id}
  computerId: null,  // set once paired
  control: null,
  seq: 0,
  lastSent: null,
  chunks: new Map(), // `${dl}_${id}` -> {dl, id, start, end, state, phase, downloaded, error, request}
  errors: [],
  faults: {},
  bytes: 0,
  startedAt: Date.now(),
  lastRate: 0,
};

function send(event, payload, extra = {}) {
  if (!phone.socket || phone.socket.readyState !== WebSocket.OPEN) return;
  phone.socket.send(JSON.stringify({ topic: phone.topic, event, payload, ref: String(phone.ref++), join_ref: '1', ...extra }));
}

function broadcast(event, payload) {
  send('broadcast', { type: 'broadcast', event, payload });
}

function onPairRequest(payload) {
  const computerKey = wire.fromCanonicalBase64(payload.pub);
  const computerNonce = wire.fromCanonicalBase64(payload.nonce);
  if (computerKey === null || computerNonce === null || computerKey.length !== 91 ||
      !computerKey.subarray(0, 26).equals(wire.PUBLIC_KEY_HEADER)) {
    emit('refused', { reason: 'unexpected computer key format' });
    return;
  }
  const key = wire.makeKey();
  const nonce = randomBytes(16);
  let secret;
  try {
    secret = wire.sharedSecret(key, computerKey);
  } catch (e) {
    emit('refused', { reason: String(e.message ?? e) });
    return;
  }
  const pairKey = wire.pairKey(secret, computerKey, key.publicKey, computerNonce, nonce);
  secret.fill(0);
  const code = wire.comparisonCode(computerKey, key.publicKey, computerNonce, nonce);
  phone.offer = { computerId: payload.from, pairKey, code, pairingId: wire.pairingId(pairKey) };
  const pub = phone.faults['short-key'] ? key.publicKey.subarray(0, 90) : key.publicKey;
  broadcast('pair_resp', { to: payload.from, from: opts.deviceId, pub: wire.toBase64(pub), nonce: wire.toBase64(nonce) });
  emit('code', { code, from: payload.from });
}

async function approve() {
  const offer = phone.offer;
  if (!offer) return emit('error', { message: 'no pairing to approve' });
  const row = [{ id: offer.pairingId, android_device_id: opts.deviceId, desktop_device_id: offer.computerId }];
  const posted = await service('POST', '/rest/v1/vandu_pairings', row, phone.token);
  if (posted.status !== 201) return emit('error', { message: `pairing row: ${posted.status} ${posted.body}` });
  phone.computerId = offer.computerId;
  phone.control = wire.controlKey(offer.pairKey);
  phone.seq = 0;
  broadcast('pair_ok', { to: offer.computerId, from: opts.deviceId, pairingId: offer.pairingId });
  emit('approved', { pairingId: offer.pairingId });
}

function decline() {
  const offer = phone.offer;
  if (!offer) return emit('error', { message: 'no pairing to decline' });
  phone.offer = null;
  broadcast('pair_no', { to: offer.computerId, from: opts.deviceId });
  emit('declined');
}

function routed(url) {
  for (const [from, to] of opts.routes) if (url.startsWith(from)) return to + url.slice(from.length);
  return url;
}

function chunkPath(key, ext) {
  return join(opts.outbox, `${key}${ext}`);
}

function removeChunkFiles(key) {
  for (const ext of ['.chunk', '.json', '.chunk.part']) {
    try {
      unlinkSync(chunkPath(key, ext));
    } catch {}
  }
}

function blockDigests(bytes) {
  const blocks = [];
  for (let at = 0; at < bytes.length; at += BLOCK_SIZE) {
    blocks.push(createHash('sha256').update(bytes.subarray(at, at + BLOCK_SIZE)).digest('hex'));
  }
  return blocks;
}

function finishChunk(key, chunk, body) {
  const length = chunk.end + 1 - chunk.start;
  if (body.length !== length) return release(chunk, `received ${body.length} of ${length} bytes`);
  const manifest = {
    dl: chunk.dl,
    id: chunk.id,
    start: chunk.start,
    length,
    blockSize: BLOCK_SIZE,
    blocks: blockDigests(body),
    sha256: createHash('sha256').update(body).digest('hex'),
  };
  if (phone.faults['wrong-block']) manifest.blocks[0] = createHash('sha256').update('wrong block').digest('hex');
  if (phone.faults['wrong-digest']) manifest.sha256 = createHash('sha256').update('wrong chunk').digest('hex');
  const written = phone.faults['extra-byte'] ? Buffer.concat([body, Buffer.from([0])]) : body;
  // The chunk first and whole, its manifest last: a listed manifest always has its chunk.
  writeFileSync(chunkPath(key, '.chunk.part'), written);
  renameSync(chunkPath(key, '.chunk.part'), chunkPath(key, '.chunk'));
  writeFileSync(chunkPath(key, '.json.part'), JSON.stringify(manifest));
  renameSync(chunkPath(key, '.json.part'), chunkPath(key, '.json'));
  chunk.state = 'ready';
  chunk.phase = 'ready';
  chunk.downloaded = length;
  emit('ready', { dl: chunk.dl, id: chunk.id, length });
}

function release(chunk, reason) {
  chunk.state = 'released';
  chunk.phase = 'released';
  chunk.error = reason;
  emit('released', { dl: chunk.dl, id: chunk.id, reason });
}

function fetchChunk(key, chunk, source) {
  if (!source || typeof source.url !== 'string') return release(chunk, 'no source for the download');
  if (phone.faults.release) return release(chunk, phone.faults.release);
  const url = new URL(routed(source.url));
  const headers = { ...(source.headers ?? {}), Range: `bytes=${chunk.start}-${chunk.end}` };
  if (typeof source.etag === 'string') headers['If-Range'] = source.etag;
  else if (typeof source.lastModified === 'string') headers['If-Range'] = source.lastModified;
  const client = url.protocol === 'https:' ? https : http;
  chunk.state = 'downloading';
  chunk.phase = 'downloading';
  const began = Date.now();
  const req = client.request(url, { headers, agent: false }, (res) => {
    if (res.statusCode !== 206) {
      res.resume();
      if (res.statusCode === 200) phone.errors.push({ dl: chunk.dl, code: 'resource_changed', message: 'The file changed on the server' });
      return release(chunk, `HTTP ${res.statusCode}`);
    }
    const pieces = [];
    res.on('data', (piece) => {
      pieces.push(piece);
      chunk.downloaded += piece.length;
      phone.bytes += piece.length;
    });
    res.on('end', () => {
      const seconds = Math.max((Date.now() - began) / 1000, 0.001);
      phone.lastRate = Math.round(chunk.downloaded / seconds);
      if (phone.chunks.get(key) === chunk) finishChunk(key, chunk, Buffer.concat(pieces));
    });
  });
  req.on('error', (e) => release(chunk, String(e.message ?? e)));
  chunk.request = req;
  req.end();
}

function onCoordination(message) {
  emit('coord', { seq: message.seq, assign: (message.assign ?? []).length });
  const key = (dl, id) => `${dl}_${id}`;
  for (const [dl, id] of message.ack ?? []) {
    const k = key(dl, id);
    if (!phone.chunks.has(k)) continue;
    phone.chunks.delete(k);
    removeChunkFiles(k);
    emit('acked', { dl, id });
  }
  for (const [dl, id] of message.cancel ?? []) {
    const k = key(dl, id);
    const chunk = phone.chunks.get(k);
    if (!chunk) continue;
    chunk.request?.destroy();
    phone.chunks.delete(k);
    removeChunkFiles(k);
    emit('cancelled', { dl, id });
  }
  for (const dl of message.done ?? []) {
    for (const [k, chunk] of phone.chunks) {
      if (chunk.dl === dl && chunk.state !== 'ready') {
        chunk.request?.destroy();
        phone.chunks.delete(k);
      }
    }
  }
  for (const a of message.assign ?? []) {
    const k = key(a.dl, a.id);
    if (phone.chunks.has(k)) continue;
    const chunk = { dl: a.dl, id: a.id, start: a.start, end: a.end, state: 'queued', phase: 'queued', downloaded: 0 };
    phone.chunks.set(k, chunk);
    emit('assigned', { dl: a.dl, id: a.id, start: a.start, end: a.end });
    fetchChunk(k, chunk, message.manifest?.[a.dl]);
  }
}

function onSync(payload) {
  if (!phone.control || payload.from !== phone.computerId) return;
  const ad = `${phone.computerId}|${opts.deviceId}|coord`;
  const plaintext = wire.open(phone.control, ad, payload.ct);
  if (plaintext === null) return emit('unopened');
  let message;
  try {
    message = JSON.parse(plaintext.toString('utf8'));
  } catch {
    return emit('unopened');
  }
  if (message?.kind === 'coord') onCoordination(message);
}

function onBroadcast(event, payload) {
  if (payload?.to !== opts.deviceId) return;
  if (event === 'pair_req') onPairRequest(payload);
  else if (event === 'pair_ok' && phone.offer && payload.from === phone.offer.computerId) emit('paired', { pairingId: payload.pairingId });
  else if (event === 'pair_no' && phone.offer && payload.from === phone.offer.computerId) {
    phone.offer = null;
    emit('declined_here');
  } else if (event === 'sync') onSync(payload);
}

function outboxBytes() {
  let total = 0;
  for (const name of readdirSync(opts.outbox)) {
    try {
      total += statSync(join(opts.outbox, name)).size;
    } catch {}
  }
  return total;
}

function sendStatus() {
  if (!phone.control || phone.faults['stop-reporting']) return;
  let seq = ++phone.seq;
  if (phone.faults['replay-seq'] && phone.lastSent !== null) seq = phone.lastSent;
  else phone.lastSent = seq;
  const chunks = phone.faults['never-list'] ? [] : [...phone.chunks.values()].map((c) => {
    const entry = { dl: c.dl, id: c.id, state: c.state, phase: c.phase, downloaded: c.downloaded };
    if (c.error) entry.error = c.error;
    return entry;
  });
  const errors = [...phone.errors];
  if (phone.faults.error) {
    for (const dl of new Set([...phone.chunks.values()].map((c) => c.dl))) {
      errors.push({ dl, code: phone.faults.error, message: `The phone reports ${phone.faults.error}` });
    }
  }
  const seconds = Math.max((Date.now() - phone.startedAt) / 1000, 0.001);
  const report = {
    seq,
    chunks,
    errors,
    ready: true,
    mobileAvgBps: Math.round(phone.bytes / seconds),
    mobileBps: phone.lastRate,
    outboxBytes: outboxBytes(),
    network: { independence: 'separate', workerTransport: 'cellular' },
    device: { name: opts.name, model: 'Simulated' },
    reasons: [],
  };
  const ad = phone.faults['swap-ad'] ? `${phone.computerId}|${opts.deviceId}|status` : `${opts.deviceId}|${phone.computerId}|status`;
  broadcast('sync', { to: phone.computerId, from: opts.deviceId, ct: wire.seal(phone.control, ad, wire.sortedJson(report)) });
  emit('status', { seq, chunks: chunks.length });
}

function onControl(line) {
  const [command, name, ...rest] = line.trim().split(' ');
  if (command === 'approve') approve().catch((e) => emit('error', { message: String(e) }));
  else if (command === 'decline') decline();
  else if (command === 'fault' && name === 'clear') phone.faults = {};
  else if (command === 'fault' && name) phone.faults[name] = rest.length > 0 ? rest.join(' ') : true;
  else if (command) return emit('error', { message: `unknown control line: ${line}` });
  emit('control', { line: line.trim() });
}

function onFrame(text) {
  let msg;
  try {
    msg = JSON.parse(text);
  } catch {
    return;
  }
  if (msg.topic !== phone.topic) return;
  if (msg.event === 'phx_reply' && msg.ref === '1') {
    if (msg.payload?.status !== 'ok') return emit('error', { message: `join refused: ${JSON.stringify(msg.payload)}` });
    send('presence', { type: 'presence', event: 'track', payload: { platform: 'android', name: opts.name, deviceId: opts.deviceId } });
    emit('joined');
  } else if (msg.event === 'broadcast') {
    onBroadcast(msg.payload?.event, msg.payload?.payload);
  }
}

async function main() {
  mkdirSync(opts.outbox, { recursive: true });
  writeFileSync(join(opts.outbox, 'vandu-relay.json'), JSON.stringify({ deviceId: opts.deviceId }));
  const signedIn = await service('POST', '/auth/v1/token?grant_type=password', { email: opts.email, password: opts.password });
  if (signedIn.status !== 200) throw new Error(`sign-in: ${signedIn.status} ${signedIn.body}`);
  const session = JSON.parse(signedIn.body);
  phone.token = session.access_token;
  phone.userId = session.user.id;
  phone.topic = `realtime:relay:${phone.userId}`;
  const url = new URL('/realtime/v1/websocket', opts.service);
  url.protocol = 'wss:';
  url.search = `apikey=${encodeURIComponent(opts.key)}&vsn=1.0.0`;
  phone.socket = new WebSocket(url, { ca });
  phone.socket.on('open', () => {
    phone.socket.send(JSON.stringify({
      topic: phone.topic,
      event: 'phx_join',
      payload: { access_token: phone.token, config: { broadcast: { ack: false, self: false }, presence: { key: opts.deviceId }, private: true } },
      ref: '1',
      join_ref: '1',
    }));
  });
  phone.socket.on('message', (data) => onFrame(data.toString('utf8')));
  phone.socket.on('close', () => {
    emit('closed');
    process.exit(0);
  });
  phone.socket.on('error', (e) => emit('error', { message: String(e.message ?? e) }));
  setInterval(() => phone.socket.readyState === WebSocket.OPEN &&
    phone.socket.send(JSON.stringify({ topic: 'phoenix', event: 'heartbeat', payload: {}, ref: String(phone.ref++) })), 25000);
  setInterval(sendStatus, opts.statusMs);
  createInterface({ input: process.stdin }).on('line', onControl);
  emit('started', { deviceId: opts.deviceId });
}

main().catch((e) => {
  emit('error', { message: String(e.message ?? e) });
  process.exit(1);
});
