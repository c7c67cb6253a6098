// The real back end for scenarios: the program's test bridge (`vandu --test-bridge=127.0.0.1:0`)
// in a data folder and home of its own, serving the pages built here.

import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtemp, mkdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { distDir } from './page_server';

export const programPath = process.env.VANDU_BIN ?? '';

type Invoke = (cmd: string, args?: object) => Promise<unknown>;
// Runs a command from the page, through its bridge.
export const invokeIn = (page: Page, cmd: string, args: object = {}) =>
  page.evaluate(([c, a]) => (window.__vanduInvoke as Invoke)(c as string, a as object), [cmd, args] as const);

export type Backend = {
  origin: string; // http://127.0.0.1:PORT/
  token: string;
  work: string; // a folder of the test's own
  // The address of the pages for a window label and fragment.
  pageUrl(label: string, fragment: string): string;
  // Ends the program and keeps its folder (for a test that goes on without the program).
  stop(): Promise<void>;
  close(): Promise<void>;
};

// `env` gives variables of the program's own, made from the test's folder (such as a
// configuration folder inside it); `program` another copy of the program to run; `args` further
// flags (`--test-bridge-endpoint`: the loopback endpoint for the browser extension).
export async function startBackend(env: (work: string) => Record<string, string> = () => ({}), program = programPath,
  args: string[] = []): Promise<Backend> {
  const work = await mkdtemp(join(tmpdir(), 'vandu-e2e-backend-'));
  await mkdir(join(work, 'home'), { recursive: true });
  const base: NodeJS.ProcessEnv = { ...process.env, HOME: join(work, 'home'), NUVEX_DATA_DIR: join(work, 'data') };
  for (const name of ['XDG_CONFIG_HOME', 'XDG_DATA_HOME', 'XDG_STATE_HOME', 'XDG_RUNTIME_DIR', 'DISPLAY', 'WAYLAND_DISPLAY']) {
    delete base[name];
  }
  Object.assign(base, env(work));
  const child: ChildProcess = spawn(program, ['--test-bridge=127.0.0.1:0', '--pages', distDir, ...args], {
    env: base,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  const announced = await new Promise<{ origin: string; token: string }>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the test bridge did not start in 60 s:\n${output}`)), 60_000);
    const read = (chunk: Buffer) => {
      output += chunk.toString();
      const found = /test-bridge (http:\/\/127\.0\.0\.1:\d+\/) token ([0-9a-f]+)/.exec(output);
      if (found) {
        clearTimeout(timer);
        resolve({ origin: found[1]!, token: found[2]! });
      }
    };
    child.stdout!.on('data', read);
    child.stderr!.on('data', read);
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the program ended (${code}) before its test bridge started:\n${output}`));
    });
  });
  const stop = async () => {
    if (child.exitCode !== null || child.signalCode !== null) return;
    const ended = new Promise((resolve) => child.once('exit', resolve));
    child.kill('SIGTERM');
    await ended;
  };
  await markGuideDone(announced.origin, announced.token).catch((error: unknown) => {
    child.kill('SIGTERM');
    throw error;
  });
  return {
    ...announced,
    work,
    pageUrl: (label, fragment) =>
      `${announced.origin}index.html?bridge=ws&label=${encodeURIComponent(label)}&token=${announced.token}${fragment}`,
    stop,
    close: async () => {
      await stop();
      await rm(work, { recursive: true, force: true });
    },
  };
}

// A fresh back end's settings open the first-run guide over the main window, and, once it is
// done, the what's-new greeting of a version not seen yet; scenarios start after both, saved
// through a bridge connection of their own.
async function markGuideDone(origin: string, token: string): Promise<void> {
  // The bridge takes only its own origin; node's client sends one when told (its own option).
  const page = new URL(origin);
  const Client = WebSocket as unknown as new (url: string, init: { headers: Record<string, string> }) => WebSocket;
  const socket = new Client(`ws://${page.host}/bridge?label=e2e-setup&token=${token}`, { headers: { Origin: page.origin } });
  try {
    await new Promise((resolve, reject) => {
      socket.addEventListener('open', resolve);
      socket.addEventListener('error', () => reject(new Error('the test bridge refused the set-up connection')));
    });
    const replies = new Map<number, (frame: { ok?: boolean; value?: unknown; error?: string }) => void>();
    socket.addEventListener('message', (message) => {
      const frame = JSON.parse(String(message.data)) as { id?: number; ok?: boolean; value?: unknown; error?: string };
      if (typeof frame.id === 'number') replies.get(frame.id)?.(frame);
    });
    let closed = false;
    socket.addEventListener('close', () => {
      closed = true;
      for (const take of replies.values()) take({ ok: false, error: 'the test bridge closed during the set-up' });
    });
    let next = 0;
    const call = (cmd: string, args: object) =>
      new Promise<unknown>((resolve, reject) => {
        if (closed) return reject(new Error('the test bridge closed during the set-up'));
        const id = ++next;
        replies.set(id, (frame) => (frame.ok ? resolve(frame.value) : reject(new Error(`${cmd} failed in the set-up: ${frame.error ?? ''}`))));
        socket.send(JSON.stringify({ id, cmd, args }));
      });
    const boot = (await call('bootstrap', {})) as { version: string };
    await call('update_settings', { patch: { onboardingDone: true, lastSeenVersion: boot.version } });
  } finally {
    socket.close();
  }
}
