// Starts a native host as a browser does (the caller's origin as its argument, native messages on
// its standard streams: a 4-byte length in the machine's order, then the JSON), sends each message
// and prints each reply as one JSON line, in the order they come. Ends with 1 when the host ends or
// 90 s pass before every reply is in.
// Usage: node host_call.mjs HOST ORIGIN MESSAGE_JSON...
import { spawn } from 'node:child_process';

const [host, origin, ...messages] = process.argv.slice(2);
const child = spawn(host, [origin], { stdio: ['pipe', 'pipe', 'inherit'] });
let pending = Buffer.alloc(0);
let replies = 0;
const limit = setTimeout(() => {
  console.error(`host_call: ${replies} of ${messages.length} replies in 90 s`);
  child.kill();
  process.exit(1);
}, 90_000);
child.stdout.on('data', (chunk) => {
  pending = Buffer.concat([pending, chunk]);
  while (pending.length >= 4 && pending.length >= 4 + pending.readUInt32LE(0)) {
    const size = pending.readUInt32LE(0);
    console.log(pending.subarray(4, 4 + size).toString('utf8'));
    pending = pending.subarray(4 + size);
    if (++replies === messages.length) {
      clearTimeout(limit);
      child.stdin.end();
    }
  }
});
child.on('exit', (code) => {
  clearTimeout(limit);
  process.exit(replies === messages.length ? 0 : 1);
});
for (const message of messages) {
  const body = Buffer.from(message, 'utf8');
  const size = Buffer.alloc(4);
  size.writeUInt32LE(body.length, 0);
  child.stdin.write(Buffer.concat([size, body]));
}
