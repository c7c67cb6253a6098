// Calls commands of a running test bridge and prints each answer as one JSON line.
// Usage: node --experimental-websocket bridge_call.mjs ORIGIN TOKEN COMMAND...
const [origin, token, ...commands] = process.argv.slice(2);
const page = new URL(origin);
const socket = new WebSocket(`ws://${page.host}/bridge?label=install-test&token=${token}`, { headers: { Origin: page.origin } });
const replies = new Map();
socket.addEventListener('message', (message) => {
  const frame = JSON.parse(String(message.data));
  if (typeof frame.id === 'number') replies.get(frame.id)?.(frame);
});
await new Promise((resolve, reject) => {
  socket.addEventListener('open', resolve);
  socket.addEventListener('error', () => reject(new Error('the test bridge refused the connection')));
});
let id = 0;
for (const cmd of commands) {
  const frame = await new Promise((resolve) => {
    replies.set(++id, resolve);
    socket.send(JSON.stringify({ id, cmd, args: {} }));
  });
  if (!frame.ok) {
    console.error(`${cmd} failed: ${frame.error}`);
    process.exit(1);
  }
  console.log(JSON.stringify(frame.value));
}
socket.close();
process.exit(0);
