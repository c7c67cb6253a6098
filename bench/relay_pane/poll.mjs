// The Phone Relay pane's polling in Debian's Chromium over the program's test bridge: the real
// program serves the pages and answers every command, except that each `relay_snapshot` is
// answered in the page's socket with a snapshot of 20 relayed downloads of 64 chunks each that
// moves on at every poll (chunks leave "assigned" for "downloading" and "committed"). With
// outstanding chunks the pane polls every 500 ms. Measured over the polls after a warm-up: the
// main thread's script time per poll (Chromium's ScriptDuration) and its task time
// (TaskDuration), from the performance metrics around each window of polls. Target: script time
// under 4 ms a poll. There is no peer program: the figure stands alone.
//   node --experimental-websocket bench/relay_pane/poll.mjs --program build/default/app/program/vandu [--polls 60] [--rounds 3] [--profile]
// --profile: the first round under the CPU profiler, and the functions of most self time printed.
// The pages are app/ui/dist (npm run build in app/ui first).

import { spawn } from 'node:child_process';
import { mkdtemp, mkdir, readFile, rm } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const uiDir = new URL('../../app/ui/', import.meta.url).pathname;
const { chromium } = createRequire(join(uiDir, 'package.json'))('playwright-core');

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at >= 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}
const program = option('--program', '');
const polls = Number(option('--polls', '60'));
const rounds = Number(option('--rounds', '3'));
const profile = process.argv.includes('--profile');
const warmUp = 10;
if (!program) {
  console.error('usage: node --experimental-websocket bench/relay_pane/poll.mjs --program PATH [--polls N] [--rounds N]');
  process.exit(2);
}

const fixture = JSON.parse(await readFile(new URL('../../app/records/fixtures/RelayStatusSnapshot.downloading.json', import.meta.url), 'utf8'));
const DOWNLOADS = 20;
const CHUNKS = 64;
const CHUNK = 4 * 1024 * 1024;

// The snapshot of poll `n`: download d's chunk c is committed once n passes d + c, downloading
// for the eight polls before that, assigned before; every fourth chunk is this computer's.
function snapshotAt(n) {
  const template = fixture.downloads[0];
  const downloads = [];
  for (let d = 0; d < DOWNLOADS; d++) {
    const chunks = [];
    let committed = 0;
    let phoneAssigned = 0;
    for (let c = 0; c < CHUNKS; c++) {
      const phone = c % 4 !== 0;
      const step = n - d - c;
      const state = step >= 0 ? 'committed' : step >= -8 ? 'downloading' : 'assigned';
      const downloaded = state === 'committed' ? CHUNK : state === 'downloading' ? Math.floor(CHUNK * (8 + step) / 8) : 0;
      if (state === 'committed') committed += CHUNK;
      if (phone) phoneAssigned += CHUNK;
      chunks.push({ id: d * 1000 + c, start: c * CHUNK, end: (c + 1) * CHUNK - 1, worker: phone ? 'phone' : 'pc', state,
        phase: state === 'committed' ? 'done' : state, downloaded, delivered: downloaded, retries: 0, stalls: 0, reason: null });
    }
    downloads.push({ ...template, id: `dl-${d}`, itemId: null, fileName: `relayed-${d}.iso`, totalSize: CHUNKS * CHUNK,
      committedBytes: committed, phoneAssigned, phoneBytes: Math.floor(committed * 0.75), pcBytes: Math.floor(committed * 0.25),
      elapsedMs: 1500 + n * 500, speeds: { pc: 2_000_000 + n, phoneCommit: 6_000_000 + n, phoneMobile: 8_000_000 + d }, chunks });
  }
  return { ...fixture, updatedAt: Date.now(), link: 'downloading', downloads };
}

async function startProgram(work) {
  await mkdir(join(work, 'home'), { recursive: true });
  const env = { ...process.env, HOME: join(work, 'home'), NUVEX_DATA_DIR: join(work, 'data') };
  for (const name of ['XDG_CONFIG_HOME', 'XDG_DATA_HOME', 'XDG_STATE_HOME', 'XDG_RUNTIME_DIR', 'DISPLAY', 'WAYLAND_DISPLAY']) delete env[name];
  const child = spawn(program, ['--test-bridge=127.0.0.1:0', '--pages', join(uiDir, 'dist')], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  const announced = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the test bridge did not start in 60 s:\n${output}`)), 60_000);
    const read = (chunk) => {
      output += chunk.toString();
      const found = /test-bridge (http:\/\/127\.0\.0\.1:\d+\/) token ([0-9a-f]+)/.exec(output);
      if (found) {
        clearTimeout(timer);
        resolve({ origin: found[1], token: found[2] });
      }
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.on('exit', (code) => reject(new Error(`the program ended (${code}):\n${output}`)));
  });
  return { ...announced, child };
}

// The first-run guide and the what's-new greeting saved as seen, over a bridge connection.
async function pastTheGuide({ origin, token }) {
  const page = new URL(origin);
  const socket = new WebSocket(`ws://${page.host}/bridge?label=bench-setup&token=${token}`, { headers: { Origin: page.origin } });
  await new Promise((resolve, reject) => {
    socket.addEventListener('open', resolve);
    socket.addEventListener('error', () => reject(new Error('the test bridge refused the set-up connection')));
  });
  const replies = new Map();
  socket.addEventListener('message', (m) => {
    const frame = JSON.parse(String(m.data));
    if (typeof frame.id === 'number') replies.get(frame.id)?.(frame);
  });
  let next = 0;
  const call = (cmd, args) => new Promise((resolve, reject) => {
    const id = ++next;
    replies.set(id, (f) => (f.ok ? resolve(f.value) : reject(new Error(`${cmd}: ${f.error}`))));
    socket.send(JSON.stringify({ id, cmd, args }));
  });
  const boot = await call('bootstrap', {});
  await call('update_settings', { patch: { onboardingDone: true, lastSeenVersion: boot.version } });
  socket.close();
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The functions of most self time in a CPU profile, with their share.
function topFunctions(profile, count = 15) {
  const self = new Map();
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const gaps = profile.timeDeltas;
  profile.samples.forEach((id, i) => {
    const f = byId.get(id).callFrame;
    const name = `${f.functionName || '(anonymous)'} ${f.url.split('/').pop()}:${f.lineNumber + 1}:${f.columnNumber + 1}`;
    self.set(name, (self.get(name) ?? 0) + (gaps[i] ?? 0));
  });
  const total = [...self.values()].reduce((a, b) => a + b, 0);
  return [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, count)
    .map(([name, us]) => `  ${(us / 1000).toFixed(1).padStart(8)} ms ${((us / total) * 100).toFixed(1).padStart(5)} %  ${name}`);
}

async function round(browser, backend, profiled) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  // Past the sign-in prompt, as the scenarios start.
  await context.addInitScript(() => window.localStorage.setItem('vandu.signinPrompt.never', '1'));
  const page = await context.newPage();
  let served = 0;
  const waiters = [];
  await page.routeWebSocket(/\/bridge\?/, (ws) => {
    const server = ws.connectToServer();
    ws.onMessage((message) => {
      const frame = JSON.parse(String(message));
      if (frame.cmd === 'relay_snapshot') {
        ws.send(JSON.stringify({ id: frame.id, ok: true, value: snapshotAt(served++) }));
        waiters.splice(0).forEach((w) => w());
        return;
      }
      server.send(message);
    });
  });
  const until = (count) => new Promise((resolve) => {
    const look = () => (served >= count ? resolve() : waiters.push(look));
    look();
  });
  await page.goto(`${backend.origin}index.html?bridge=ws&label=main&token=${backend.token}#/`);
  await page.locator('.sidebar [data-entry="relay"]').click({ timeout: 60_000 });
  await page.locator('[data-relay-download]').first().waitFor({ timeout: 60_000 });
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  await until(served + warmUp);
  if (profiled) {
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.start');
  }
  const script = [];
  const task = [];
  for (let i = 0; i < polls; i++) {
    const before = await metrics();
    await until(served + 1);
    const after = await metrics();
    script.push((after.ScriptDuration - before.ScriptDuration) * 1000);
    task.push((after.TaskDuration - before.TaskDuration) * 1000);
  }
  if (profiled) {
    const { profile: taken } = await cdp.send('Profiler.stop');
    console.log(`the functions of most self time over ${polls} polls:\n${topFunctions(taken).join('\n')}`);
  }
  const cells = await page.locator('.relay-cell').count();
  await context.close();
  return { script: median(script), scriptP90: [...script].sort((a, b) => a - b)[Math.floor(script.length * 0.9)], task: median(task), cells };
}

const work = await mkdtemp(join(tmpdir(), 'vandu-bench-relay-pane-'));
const backend = await startProgram(work);
try {
  await pastTheGuide(backend);
  const browser = await chromium.launch({ executablePath: process.env.VANDU_CHROMIUM || '/usr/bin/chromium', headless: true,
    chromiumSandbox: false, args: ['--disable-background-networking', '--disable-component-update', '--no-first-run', '--disable-gpu'] });
  const results = [];
  for (let r = 0; r < rounds; r++) results.push(await round(browser, backend, profile && r === 0));
  await browser.close();
  for (const [r, res] of results.entries()) {
    console.log(`round ${r + 1}: ${res.cells} cells; script per poll median ${res.script.toFixed(2)} ms (p90 ${res.scriptP90.toFixed(2)} ms), task ${res.task.toFixed(2)} ms`);
  }
  const worst = Math.max(...results.map((r) => r.script));
  console.log(`script time per poll, the worst round's median: ${worst.toFixed(2)} ms (target under 4 ms): ${worst < 4 ? 'met' : 'missed'}`);
  process.exitCode = worst < 4 ? 0 : 1;
} finally {
  backend.child.kill('SIGTERM');
  await rm(work, { recursive: true, force: true });
}
