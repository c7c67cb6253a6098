// Prepares a data folder for the idle benchmark over the program's test bridge: the first-run
// guide marked done and, on request, downloads added.
//   node --experimental-websocket seed.mjs URL TOKEN [--settings JSON] [--later N BASE] [--now N BASE]
// `--settings JSON` is a settings patch; `--later N BASE` adds N downloads BASE/f00001.bin... that
// wait to be started; `--now N BASE` adds N that start at once.
const [bridge, token, ...rest] = process.argv.slice(2);
const page = new URL(bridge);
const socket = new WebSocket(`ws://${page.host}/bridge?label=bench-seed&token=${token}`, { headers: { Origin: page.origin } });
await new Promise((resolve, reject) => {
  socket.addEventListener('open', resolve);
  socket.addEventListener('error', () => reject(new Error('the test bridge refused the connection')));
});
const replies = new Map();
socket.addEventListener('message', (message) => {
  const frame = JSON.parse(String(message.data));
  if (typeof frame.id === 'number') replies.get(frame.id)?.(frame);
});
let next = 0;
const call = (cmd, args) => new Promise((resolve, reject) => {
  const id = ++next;
  replies.set(id, (frame) => (frame.ok ? resolve(frame.value) : reject(new Error(`${cmd}: ${frame.error ?? ''}`))));
  socket.send(JSON.stringify({ id, cmd, args }));
});

const boot = await call('bootstrap', {});
await call('update_settings', { patch: { onboardingDone: true, lastSeenVersion: boot.version } });
let at = 0;
if (rest[0] === '--settings') {
  await call('update_settings', { patch: JSON.parse(rest[1]) });
  at = 2;
}
for (let i = at; i < rest.length; i += 3) {
  const [flag, countText, base] = rest.slice(i, i + 3);
  const count = Number(countText);
  const width = String(count).length;
  const pattern = `${base}/f[${'1'.padStart(width, '0')}-${String(count)}].bin`;
  const batch = await call('batch_from_pattern', { pattern });
  const urls = batch.entries ? batch.entries.map((e) => e.url) : batch.urls;
  const added = await call('confirm_batch', {
    decision: { id: batch.id, urls, saveDir: null, mode: { type: flag === '--now' ? 'now' : 'later' }, names: {} },
  });
  console.log(`added ${added} (${flag})`);
}
socket.close();
