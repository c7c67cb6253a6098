// The mock back end as the client's transport, its test hook on the page for end-to-end tests.
// A test that needs the mock prepared before the page's first call sets `window.__vanduMockSetup`
// in a start-up script: `{fail: {command: text}, answer: {command: value}, hold: [command], items: [...],
// settings: {...}, captures: [...], probes: {url: probe}, freeSpace: {folder: bytes}, existing:
// [path], clipboard: text, batches: [...], grabberProjects: [...], videos: [...], relay: {...}}` (items, captures and grabber
// projects replace the fixtures', settings are merged over theirs).

import type { DownloadItem, GrabberProject, PendingCapture } from '../../records/generated';
import { mergePatch } from '../../settings/merge_patch';
import type { AddScript } from './capture_commands';
import type { BatchScript } from './batch_commands';
import { MockBackend, type MockHook } from './backend';
import { fixtureBootstrap } from './fixtures';
import type { RelayScript } from './relay_commands';
import type { VideoScript } from './video_commands';
import type { WindowScript } from './window_commands';

export type MockSetup = {
  fail?: Record<string, string>;
  // Commands whose calls wait from the start until the test releases them (`release(cmd)`).
  hold?: string[];
  answer?: Record<string, unknown>;
  items?: DownloadItem[];
  settings?: Record<string, unknown>;
  captures?: PendingCapture[];
  grabberProjects?: GrabberProject[];
} & AddScript & WindowScript & BatchScript & VideoScript & RelayScript;

declare global {
  interface Window {
    __vanduMock?: MockHook;
    __vanduMockSetup?: MockSetup;
  }
}

export function mockTransport(): MockBackend {
  const setup = window.__vanduMockSetup ?? {};
  const start = fixtureBootstrap();
  if (setup.items) start.items = setup.items;
  if (setup.captures) start.captures = setup.captures;
  if (setup.grabberProjects) start.grabberProjects = setup.grabberProjects;
  if (setup.settings) start.settings = mergePatch(start.settings, setup.settings);
  const backend = new MockBackend(start, { probes: setup.probes, freeSpace: setup.freeSpace, existing: setup.existing, clipboard: setup.clipboard, window: setup.window,
    batches: setup.batches, videos: setup.videos, relay: setup.relay });
  for (const [cmd, text] of Object.entries(setup.fail ?? {})) backend.hook.fail(cmd, text);
  for (const [cmd, value] of Object.entries(setup.answer ?? {})) backend.hook.answer(cmd, value);
  for (const cmd of setup.hold ?? []) backend.hook.hold(cmd);
  window.__vanduMock = backend.hook;
  return backend;
}
