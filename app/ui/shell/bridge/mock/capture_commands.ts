// The mock's add commands for one link: `add_url` makes a pending capture and probes it on a
// script, `get_capture`, `reprobe_capture`, `confirm_capture` (which adds the download and sends
// `itemsAdded`) and `cancel_capture`; and `free_space`, `path_exists`, `open_window` and the clipboard, which the
// add windows ask.

import { after } from '../../clock';
import type { CaptureDecision, DownloadItem, PendingCapture } from '../../records/generated';
import type { Args, CommandTable } from './item_commands';
import type { MockState } from './state';

// What the scripted server says of an address: its findings, and the credentials it wants.
export type MockProbe = { findings?: Partial<PendingCapture>; auth?: { username: string; password: string } };

export type AddScript = {
  // Per address; an address without a script is a resumable file of 10 MiB.
  probes?: Record<string, MockProbe>;
  // Per folder; any other folder has 256 GiB free.
  freeSpace?: Record<string, number | null>;
  // Paths where a file is (`path_exists`); nothing is anywhere else.
  existing?: string[];
  // The clipboard's text (`clipboard_write` replaces it).
  clipboard?: string;
};

export const mockProbeMs = 300;

export const nameOf = (url: string): string => {
  try {
    return decodeURIComponent(new URL(url).pathname.split('/').pop() ?? '') || 'download';
  } catch {
    return 'download';
  }
};

const text = (value: unknown): string | null => (typeof value === 'string' ? value : null);

export function captureCommands(s: MockState, script: AddScript): CommandTable {
  let clipboard = script.clipboard ?? '';
  const logins = new Map<string, { username: string | null; password: string | null }>();

  const announce = (capture: PendingCapture) => {
    s.captures.set(capture.id, capture);
    s.send({ type: 'captureUpdated', payload: capture });
  };

  // The first request to the server, answered after a while as `captureUpdated`. As the real back
  // end does, a capture that once needed a login keeps `needsAuth`, so the window keeps the login.
  const probe = (id: string) => {
    after(mockProbeMs, () => {
      const capture = s.captures.get(id);
      if (!capture) return;
      const scripted = script.probes?.[capture.url] ?? {};
      const login = logins.get(id);
      const refused = scripted.auth && (login?.username !== scripted.auth.username || login?.password !== scripted.auth.password);
      announce(refused
        ? { ...capture, probing: false, needsAuth: true, probeError: 'HTTP 401 Unauthorized', resumable: null, size: null }
        : { ...capture, size: 10 * 1024 * 1024, mime: 'application/octet-stream', resumable: true, ...scripted.findings,
            probing: false, probeError: null });
    });
  };

  // A probing capture of the start state is probed once a window first asks for it.
  const unprobed = new Set([...s.captures.values()].filter((c) => c.probing).map((c) => c.id));

  return {
    add_url: (a) => {
      const args = (a.args ?? {}) as Args;
      const url = (text(args.url) ?? '').trim();
      if (url === '') throw 'Enter an address';
      if (!url.includes('://') && !url.startsWith('magnet:')) throw 'The address must start with http://, https://, ftp:// or magnet:';
      const downloads = s.settings.downloads;
      const capture: PendingCapture = {
        id: crypto.randomUUID(), source: 'manual', kind: /^ftps?:/i.test(url) ? 'ftp' : 'http', url, finalUrl: null,
        fileName: nameOf(url), size: null, mime: null, resumable: null, category: 'other', saveDir: downloads.defaultDir,
        referer: null, pageUrl: null, description: '', probing: true, probeError: null, exists: false, needsAuth: false,
      };
      logins.set(capture.id, { username: text(args.username), password: text(args.password) });
      s.captures.set(capture.id, capture);
      s.send({ type: 'captureRequested', payload: capture });
      probe(capture.id);
      return capture;
    },
    get_capture: (a) => {
      const id = String(a.id);
      if (unprobed.delete(id)) probe(id);
      return s.captures.get(id) ?? null;
    },
    reprobe_capture: (a) => {
      const capture = s.captures.get(String(a.id));
      if (!capture) return null;
      logins.set(capture.id, { username: text(a.username), password: text(a.password) });
      announce({ ...capture, probing: true, probeError: null });
      probe(capture.id);
      return null;
    },
    cancel_capture: (a) => {
      s.captures.delete(String(a.id));
      return null;
    },
    confirm_capture: (a) => {
      const decision = (a.decision ?? {}) as Partial<CaptureDecision>;
      const capture = s.captures.get(String(decision.id ?? ''));
      if (!capture) throw 'capture expired';
      s.captures.delete(capture.id);
      const mode = decision.mode ?? { type: 'now' };
      const category = decision.category ?? capture.category;
      if (decision.rememberDir && decision.saveDir && s.categories.some((c) => c.id === category)) {
        s.categories = s.categories.map((c) => (c.id === category ? { ...c, saveDir: decision.saveDir! } : c));
        s.send({ type: 'categoriesChanged', payload: s.categories });
      }
      const item: DownloadItem = {
        id: crypto.randomUUID(), kind: capture.kind, url: capture.url, finalUrl: capture.finalUrl,
        fileName: decision.fileName ?? capture.fileName, saveDir: decision.saveDir ?? capture.saveDir, size: capture.size,
        downloaded: 0, status: mode.type === 'now' ? 'downloading' : mode.type === 'queue' ? 'queued' : 'idle', error: null,
        category, queueId: mode.type === 'queue' ? mode.queueId : null, description: decision.description ?? '',
        referer: capture.referer, addedAt: Date.now(), lastTryAt: null, finishedAt: null, resumable: capture.resumable,
        relayCompatible: null, connections: 8, speedLimit: 0, checksum: null, trashed: false, position: s.items.size,
        mirrors: [], grabberProject: null, media: null,
      };
      s.items.set(item.id, item);
      s.send({ type: 'itemsAdded', payload: [item] });
      return item;
    },
    free_space: (a) => {
      const path = String(a.path);
      return script.freeSpace && path in script.freeSpace ? script.freeSpace[path] : 256 * 1024 ** 3;
    },
    path_exists: (a) => (script.existing ?? []).includes(String(a.path)),
    open_window: () => null,
    clipboard_read: () => clipboard,
    clipboard_write: (a) => {
      clipboard = String(a.text);
      return null;
    },
  };
}
