// The main window's download list with 10,000 downloads, in Debian's Chromium on the bench builds
// of the pages (npm run build:bench in app/ui) and the in-page mock back end.
//   node bench/ui/list.mjs [pages for A, default 20]
// A: navigation to the first painted list ("list:painted", the first animation frame after the
//    grid's first commit with rows), and JSON.parse of the same bootstrap text in the same page.
// B: 80 progress events 250 ms apart, each moving the 50 active downloads (30 of them in the
//    rendered rows), twice: on the probed build (react-dom's profiling build and the render
//    probes) for the row renders per event and the renders of the title row and chips, and on the
//    plain build (react-dom's release build, no probes) for the main-thread script and task time
//    per event from a Chromium trace, and the longest task. The probed pass's times are printed too.
// C: 10 s with nothing active: React commits after the first second.
// VANDU_BENCH_DIST=folder takes the builds (dist-bench, dist-bench-plain) from another folder.

import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { extname, join, normalize, sep } from 'node:path';

const uiDir = new URL('../../app/ui/', import.meta.url).pathname;
const { chromium } = createRequire(join(uiDir, 'package.json'))('playwright-core');
const buildsDir = process.env.VANDU_BENCH_DIST || uiDir;
const probedDir = join(buildsDir, 'dist-bench');
const plainDir = join(buildsDir, 'dist-bench-plain');
const pagesForA = Number(process.argv[2] ?? 20);
// The mock's running version: seen already, so the what's-new greeting does not cover the list.
const runningVersion = JSON.parse(await readFile(new URL('../../app/records/fixtures/Bootstrap.oneOfEach.json', import.meta.url), 'utf8')).version;

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2', '.svg': 'image/svg+xml' };

function serve(distDir) {
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname);
    const file = normalize(join(distDir, path === '/' ? 'index.html' : path));
    if (!file.startsWith(distDir + sep)) return response.writeHead(404).end();
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream' }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// 10,000 downloads: 30 % completed, 50 active (the 30 newest and 20 far down the list), the rest
// paused, queued or failed; keys in the record's order.
const hosts = ['cdimage.debian.org', 'download.blender.org', 'releases.ubuntu.com', 'github.com', 'cdn.kernel.org',
  'media.example.org', 'files.example.net', 'data.example.gov', 'music.example.com', 'share.example.net'];
const stems = ['debian-12.8.0-amd64-netinst', 'blender-4.2.3-linux-x64', 'ubuntu-24.04.1-desktop-amd64', 'release-notes',
  'conference-keynote', 'podcast-episode', 'holiday-photos', 'dataset-weather', 'lecture-thermodynamics', 'wallpapers-pack'];
const extensions = ['iso', 'tar.xz', 'zip', 'mp4', 'mp3', 'pdf', 'csv', 'mkv', '7z', 'deb'];
const categories = { iso: 'programs', 'tar.xz': 'compressed', zip: 'compressed', mp4: 'video', mp3: 'music', pdf: 'documents',
  csv: 'documents', mkv: 'video', '7z': 'compressed', deb: 'programs' };

function generate(count, activeCount) {
  const base = Date.parse('2026-03-01T08:00:00Z');
  const activeIndexes = new Set([...Array(30).keys(), ...Array.from({ length: activeCount - 30 }, (_, n) => 4000 + n * 97)]);
  const items = [];
  for (let n = 0; n < count; n++) {
    const ext = extensions[n % extensions.length];
    const fileName = `${stems[(n * 7) % stems.length]}-${n}.${ext}`;
    const size = 1_000_000_000 + ((n * 7919) % 4_000_000_000);
    const active = activeIndexes.has(n);
    const status = active ? 'downloading' : n % 10 < 3 ? 'completed' : ['paused', 'queued', 'idle', 'failed'][n % 4];
    const host = hosts[n % hosts.length];
    items.push({
      id: `b${n}`, kind: 'http', url: `https://${host}/pub/${fileName}`, finalUrl: null, fileName, saveDir: '/home/user/Downloads',
      size, downloaded: status === 'completed' ? size : Math.floor(size * ((n % 97) / 100)), status,
      error: status === 'failed' ? 'HTTP 503 Service Unavailable' : null, category: categories[ext], queueId: 'main',
      description: '', referer: null, addedAt: base - n * 60_000, lastTryAt: base - n * 50_000,
      finishedAt: status === 'completed' ? base : null, resumable: true, relayCompatible: null, connections: 8, speedLimit: 0,
      checksum: null, trashed: false, position: n + 1, mirrors: [], grabberProject: null, media: null,
    });
  }
  return items;
}

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const median = (values) => quantile(values, 0.5);
const ms = (v) => `${v.toFixed(1)} ms`;

async function openList(browser, origin, items) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 760 } });
  const page = await context.newPage();
  // After the first-run guide and the what's-new greeting, which would cover the list.
  await page.addInitScript((setup) => (window.__vanduMockSetup = setup),
    { items, settings: { onboardingDone: true, lastSeenVersion: runningVersion } });
  // react-dom's profiling build (which the render counts need) writes an entry on the DevTools
  // performance tracks for every component it renders and every phase, through console.timeStamp;
  // release builds write none. Without console.timeStamp it writes none here either.
  await page.addInitScript(() => (console.timeStamp = undefined));
  await page.goto(`${origin}/index.html#/`);
  await page.waitForFunction(() => performance.getEntriesByName('list:painted').length > 0, null, { timeout: 60_000 });
  return { context, page };
}

async function scenarioA(browser, origin, items) {
  const painted = [];
  const fromStore = [];
  const parsed = [];
  for (let round = 0; round < pagesForA; round++) {
    const { context, page } = await openList(browser, origin, items);
    const [filled, shown] = await page.evaluate(() =>
      ['store:filled', 'list:painted'].map((name) => performance.getEntriesByName(name)[0].startTime));
    painted.push(shown);
    fromStore.push(shown - filled);
    parsed.push(await page.evaluate(() => {
      const text = JSON.stringify({ items: window.__vanduMockSetup.items });
      const start = performance.now();
      JSON.parse(text);
      return performance.now() - start;
    }));
    await context.close();
  }
  console.log(`A  navigation to first painted list over ${pagesForA} pages: median ${ms(median(painted))}, p95 ${ms(quantile(painted, 0.95))}`);
  console.log(`   filled store (main view's first render) to painted list: median ${ms(median(fromStore))}, p95 ${ms(quantile(fromStore, 0.95))}`);
  console.log(`   JSON.parse of the same bootstrap text: median ${ms(median(parsed))} ` +
    `(target: median <= 150 ms and <= JSON.parse + 100 ms = ${ms(median(parsed) + 100)})`);
}

// The trace categories of a B pass: the page's script and rendering (devtools.timeline), the
// marks (blink.user_timing) and the main thread's tasks (toplevel, ThreadControllerImpl::RunTask).
// No disabled-by-default category: those instrument script heavily.
const TRACE_CATEGORIES = ['devtools.timeline', 'blink.user_timing', 'toplevel'];

// One pass of B on the build served at `origin`: the render counts and, from the trace, per event
// (from its mark to the next event's) the script the page ran (the outermost FunctionCall and
// TimerFire events: the event itself, React's render and commit after it, timers, listeners) as the main thread's CPU time and as wall time, and the time of all its tasks.
// Wall time also holds the time the system ran other processes while the script ran.
// The first WARM_UP events (5 s) are the JavaScript engine's warm-up: it is still compiling the
// code of the event's path, once per page. They are traced and their figures returned apart; the
// render counts and the figures of the measured events are from the 80 after them.
const WARM_UP = 20;
async function passB(browser, origin, items) {
  const { context, page } = await openList(browser, origin, items);
  const ticks = 80;
  const events = WARM_UP + ticks;
  const active = items.filter((i) => i.status === 'downloading').map((i) => ({ id: i.id, size: i.size, downloaded: i.downloaded }));
  await page.evaluate(() => window.__vanduMock.stop());
  await page.waitForTimeout(1000);
  const rendered = await page.evaluate(() => document.querySelectorAll('[data-row-id]').length);
  const activeShown = await page.evaluate((ids) => ids.filter((id) => document.querySelector(`[data-row-id="${id}"]`)).length,
    active.map((a) => a.id));
  // The events are written before the trace starts, as JSON text (the back end's work), and reach
  // the page as the program's bridge object hands them over: the page parses the text.
  await page.evaluate(({ active, events }) => {
    window.__benchEvents = Array.from({ length: events + 1 }, (_, n) => JSON.stringify({ type: 'progress', payload: active.map((a) => ({
      id: a.id, status: 'downloading', downloaded: a.downloaded + n * 1_048_576, size: a.size, speed: 4_194_304 + n,
      etaSecs: Math.ceil((a.size - a.downloaded) / 4_194_304) - n, connections: 8, detail: null,
    })) }));
  }, { active, events });
  await browser.startTracing(page, { categories: TRACE_CATEGORIES });
  await page.evaluate(({ events, warmUp }) => new Promise((resolve) => {
    const emit = (n) => window.__vanduMock.emitText(window.__benchEvents[n]);
    // Event 0 (not counted) replaces the figures the mock's own ticks left, which may equal those
    // of event 1; from then on every event changes what each active row shows.
    emit(0);
    let n = 0;
    const timer = setInterval(() => {
      n += 1;
      // The renders are counted from the first measured event on (the last warm-up event's were
      // done 250 ms ago: React renders right after an event's task).
      if (n === warmUp + 1) window.__vanduRenders = {};
      performance.mark(`tick:${n}`);
      emit(n);
      if (n === events) {
        clearInterval(timer);
        setTimeout(() => { performance.mark('tick:end'); resolve(); }, 250);
      }
    }, 250);
  }), { events, warmUp: WARM_UP });
  const trace = JSON.parse((await browser.stopTracing()).toString('utf8')).traceEvents;
  const renders = await page.evaluate(() => window.__vanduRenders ?? {});
  await context.close();

  const mainThread = trace.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
  const onMain = (e) => mainThread && e.pid === mainThread.pid && e.tid === mainThread.tid;
  const marks = trace.filter((e) => onMain(e) && /^tick:/.test(e.name) && (e.ph === 'R' || e.ph === 'I' || e.ph === 'n' || e.ph === 'b'))
    .sort((a, b) => a.ts - b.ts);
  const tasks = trace.filter((e) => onMain(e) && e.ph === 'X' && e.name === 'ThreadControllerImpl::RunTask');
  const calls = trace.filter((e) => onMain(e) && e.ph === 'X' && (e.name === 'FunctionCall' || e.name === 'TimerFire'))
    .sort((a, b) => a.ts - b.ts);
  const outer = [];
  for (const c of calls) if (!outer.length || c.ts >= outer[outer.length - 1].ts + outer[outer.length - 1].dur) outer.push(c);
  // An event's script or task counts with the window it ends in: the one that holds an event's
  // mark starts before it (the mark is set inside it).
  const within = (list, from, to, time) =>
    list.filter((t) => t.ts + t.dur >= from && t.ts + t.dur < to).reduce((sum, t) => sum + time(t), 0) / 1000;
  const wall = (t) => t.dur;
  const cpu = (t) => t.tdur ?? t.dur;
  const perEvent = { cpu: [], wall: [], tasks: [] };
  for (let i = 0; i + 1 < marks.length; i++) {
    perEvent.cpu.push(within(outer, marks[i].ts, marks[i + 1].ts, cpu));
    perEvent.wall.push(within(outer, marks[i].ts, marks[i + 1].ts, wall));
    perEvent.tasks.push(within(tasks, marks[i].ts, marks[i + 1].ts, wall));
  }
  if (perEvent.cpu.length !== events) throw new Error(`the trace held ${marks.length} of ${events + 1} marks`);
  const part = (from, to) => Object.fromEntries(Object.entries(perEvent).map(([k, v]) => [k, v.slice(from, to)]));
  const measured = tasks.filter((t) => t.ts >= marks[WARM_UP].ts);
  return { ticks, active, rendered, activeShown, renders, perTick: part(WARM_UP, events), warmUp: part(0, WARM_UP),
    longest: Math.max(0, ...measured.map((t) => t.dur / 1000)) };
}

const figures = (values) => `median ${ms(median(values))}, p95 ${ms(quantile(values, 0.95))}`;
const timesOf = ({ perTick, longest }) =>
  `script per event (main thread's CPU time) ${figures(perTick.cpu)}; as wall time ${figures(perTick.wall)}\n` +
  `     all main-thread tasks per event ${figures(perTick.tasks)}; longest task ${ms(longest)}`;

async function scenarioB(browser, probed, plain, items) {
  const counted = await passB(browser, probed, items);
  const timed = await passB(browser, plain, items);
  const { ticks, active, rendered, activeShown, renders } = counted;
  const rows = renders.row ?? 0;
  console.log(`B  ${ticks} progress events, ${active.length} active, ${activeShown} of them among ${rendered} rendered rows`);
  console.log(`   probed build: row renders per event ${(rows / ticks).toFixed(2)} (ratio to changed rendered rows ${(rows / ticks / activeShown).toFixed(2)}), ` +
    `title row ${renders.title ?? 0}, chips ${renders.chips ?? 0}`);
  console.log(`   probed build: ${timesOf(counted)}`);
  console.log(`   plain build:  ${timesOf(timed)}`);
  console.log(`   plain build, the ${WARM_UP} warm-up events before them: script per event (CPU time) ${figures(timed.warmUp.cpu)}`);
  console.log('   (targets: ratio 1.0, no title or chip render; on the plain build script p95 <= 4 ms, no task over 50 ms)');
}

async function scenarioC(browser, origin, items) {
  const idle = items.map((i) => (i.status === 'downloading' ? { ...i, status: 'paused' } : i));
  const { context, page } = await openList(browser, origin, idle);
  await page.waitForTimeout(1000);
  const before = await page.evaluate(() => window.__vanduRenders?.main ?? 0);
  await page.waitForTimeout(10_000);
  const after = await page.evaluate(() => window.__vanduRenders?.main ?? 0);
  await context.close();
  console.log(`C  10 s idle with nothing active: ${after - before} React commits after the first second (target 0)`);
}

export { generate, serve, openList, passB };

if (process.argv[1] === new URL(import.meta.url).pathname) {
const servers = [await serve(probedDir), await serve(plainDir)];
const [origin, plainOrigin] = servers.map((server) => `http://127.0.0.1:${server.address().port}`);
const browser = await chromium.launch({
  executablePath: process.env.VANDU_CHROMIUM || '/usr/bin/chromium', headless: true, chromiumSandbox: false,
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
});
try {
  const items = generate(10_000, 50);
  await scenarioA(browser, origin, items);
  await scenarioB(browser, origin, plainOrigin, items);
  await scenarioC(browser, origin, items);
} finally {
  await browser.close();
  for (const server of servers) server.close();
}
}
