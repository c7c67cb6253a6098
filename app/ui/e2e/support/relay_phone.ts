// The simulated phone for scenarios against the real relay (testing/relay_phone under node): its
// storage served over HTTP in place of the USB cable (outbox.mjs), and the phone app (phone.mjs)
// on the account stand-in, whose events are read as they come and whose control lines ("approve",
// "decline", "fault …") go to its standard input.

import { spawn, type ChildProcess } from 'node:child_process';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { uiDir } from './page_server';
import { answers, freePort } from './nginx';

const scripts = join(uiDir, '..', '..', 'testing', 'relay_phone');
const node = process.env.VANDU_NODE ?? '/usr/bin/node';

// The package id of the phone app the program's build looks for (its default build setting).
export const phonePackage = 'app.vandu.relay';

export type PhoneStorage = { url: string; outbox: string; close(): Promise<void> };

const ended = (child: ChildProcess) => child.exitCode !== null || child.signalCode !== null;

async function stop(child: ChildProcess): Promise<void> {
  if (ended(child)) return;
  const gone = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  await gone;
}

// The phone's storage in `device`: its record named `label`, and the app's outbox on its
// "Internal" storage, whose status file names `deviceId`.
export async function startPhoneStorage(device: string, deviceId: string, label = 'Pixel 8'): Promise<PhoneStorage> {
  const outbox = join(device, 'Internal', 'Android', 'data', phonePackage, 'files', 'relay-outbox');
  await mkdir(outbox, { recursive: true });
  await writeFile(join(device, 'device.json'), JSON.stringify({ name: label }));
  await writeFile(join(outbox, 'vandu-relay.json'), JSON.stringify({ deviceId }));
  for (let attempt = 0; attempt < 5; attempt++) {
    const port = await freePort();
    const child = spawn(node, [join(scripts, 'outbox.mjs'), '--port', String(port), '--root', device], { stdio: 'ignore' });
    if (await answers(port, child)) return { url: `http://127.0.0.1:${port}`, outbox, close: () => stop(child) };
    child.kill('SIGKILL');
  }
  throw new Error('the phone storage server did not start');
}

export type PhoneEvent = { event: string; [field: string]: unknown };

export type PhoneAppOptions = {
  service: string;
  key: string;
  ca: string;
  email: string;
  password: string;
  deviceId: string;
  outbox: string;
  statusMs?: number;
  // Address prefixes the phone fetches another way: its "mobile" path.
  routes?: [from: string, to: string][];
};

export type PhoneApp = {
  // The first event past those already taken that is named `event` (or for which it holds), taking
  // the events up to it; rejects once `bound` ms passed or the phone ended.
  next(event: string | ((e: PhoneEvent) => boolean), bound?: number): Promise<PhoneEvent>;
  events(): PhoneEvent[];
  control(line: string): void;
  errors(): string;
  close(): Promise<void>;
};

export function startPhoneApp(o: PhoneAppOptions): PhoneApp {
  const args = [join(scripts, 'phone.mjs'), '--service', o.service, '--key', o.key, '--ca', o.ca, '--email', o.email,
    '--password', o.password, '--device-id', o.deviceId, '--outbox', o.outbox, '--status-ms', String(o.statusMs ?? 1000)];
  for (const [from, to] of o.routes ?? []) args.push('--route', `${from}=${to}`);
  const child = spawn(node, args, { stdio: ['pipe', 'pipe', 'pipe'] });
  const events: PhoneEvent[] = [];
  let taken = 0;
  let stderr = '';
  const waiters = new Set<() => void>();
  const changed = () => [...waiters].forEach((w) => w());
  createInterface({ input: child.stdout! }).on('line', (line) => {
    try {
      events.push(JSON.parse(line) as PhoneEvent);
    } catch {
      stderr += `(not an event) ${line}\n`;
    }
    changed();
  });
  child.stderr!.on('data', (chunk: Buffer) => (stderr += chunk.toString()));
  child.on('exit', changed);
  return {
    next(event, bound = 30_000) {
      const match = typeof event === 'string' ? (e: PhoneEvent) => e.event === event : event;
      return new Promise((resolve, reject) => {
        const look = () => {
          const at = events.findIndex((e, i) => i >= taken && match(e));
          if (at >= 0) {
            taken = at + 1;
            finish();
            resolve(events[at]!);
          } else if (ended(child)) {
            finish();
            reject(new Error(`the phone ended (${child.exitCode}) before ${String(event)}:\n${stderr}`));
          }
        };
        const timer = setTimeout(() => {
          finish();
          reject(new Error(`no phone event ${String(event)} within ${bound} ms; events: ${JSON.stringify(events.slice(taken))}\n${stderr}`));
        }, bound);
        const finish = () => {
          clearTimeout(timer);
          waiters.delete(look);
        };
        waiters.add(look);
        look();
      });
    },
    events: () => [...events],
    control: (line) => void child.stdin!.write(`${line}\n`),
    errors: () => stderr,
    close: async () => {
      child.stdin!.end();
      await stop(child);
    },
  };
}
