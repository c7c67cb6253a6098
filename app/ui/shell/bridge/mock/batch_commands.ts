// The mock's pending batches: `batch_from_text` and `batch_from_pattern` open one (announced with
// `batchRequested`), `get_batch`, `confirm_batch` (which adds the chosen entries in the batch's
// order and sends `itemsAdded`) and `cancel_batch`. A script may start it with batches of its own.

import type { BatchDecision, BatchEntry, DownloadItem, PendingBatch } from '../../records/generated';
import { fileExtension } from '../../../texts/items/file_icon';
import { extractLinks } from '../../../texts/links';
import { nameOf } from './capture_commands';
import type { CommandTable } from './item_commands';
import type { MockState } from './state';

export type BatchScript = {
  // Pending batches at the start, by their ids.
  batches?: PendingBatch[];
};

const LIMIT = 10000;

// The values of one bracketed range, or null when the brackets hold no range (kept as text).
function rangeValues(inside: string): string[] | null {
  const numbers = /^(\d+)-(\d+)$/.exec(inside);
  if (numbers) {
    const [a, b] = [Number(numbers[1]), Number(numbers[2])];
    const padded = /^0\d/.test(numbers[1]!) || /^0\d/.test(numbers[2]!);
    const width = padded ? Math.max(numbers[1]!.length, numbers[2]!.length) : 0;
    const count = Math.abs(b - a) + 1;
    if (count > LIMIT) throw `pattern expands to ${count} URLs (limit ${LIMIT})`;
    return Array.from({ length: count }, (_, i) => String(a <= b ? a + i : a - i).padStart(width, '0'));
  }
  const letters = /^([a-z])-([a-z])$|^([A-Z])-([A-Z])$/.exec(inside);
  if (letters) {
    const [a, b] = [(letters[1] ?? letters[3])!.charCodeAt(0), (letters[2] ?? letters[4])!.charCodeAt(0)];
    return Array.from({ length: Math.abs(b - a) + 1 }, (_, i) => String.fromCharCode(a <= b ? a + i : a - i));
  }
  return null;
}

// Every address of the pattern, the ranges expanded left to right.
export function expandPattern(pattern: string): string[] {
  let out = [''];
  let at = 0;
  for (const match of pattern.matchAll(/\[([^\][]*)\]/g)) {
    const values = rangeValues(match[1]!);
    const text = pattern.slice(at, match.index) + (values ? '' : match[0]);
    at = (match.index ?? 0) + match[0].length;
    out = out.map((head) => head + text);
    if (!values) continue;
    if (out.length * values.length > LIMIT) throw `pattern expands to ${out.length * values.length} URLs (limit ${LIMIT})`;
    out = out.flatMap((head) => values.map((value) => head + value));
  }
  return out.map((head) => head + pattern.slice(at));
}

export function batchCommands(s: MockState, script: BatchScript): CommandTable {
  const batches = new Map<string, PendingBatch>((script.batches ?? []).map((b) => [b.id, structuredClone(b)]));
  const categoryOf = (name: string): string =>
    s.categories.find((c) => c.extensions.includes(fileExtension(name)))?.id ?? 'other';

  const open = (title: string, urls: string[]): PendingBatch => {
    const entries: BatchEntry[] = [...new Set(urls)].map((url) => {
      const fileName = nameOf(url);
      return { url, fileName, size: null, mime: null, category: categoryOf(fileName), referer: null, text: null };
    });
    const batch: PendingBatch = { id: crypto.randomUUID(), title, pageUrl: null, entries };
    batches.set(batch.id, batch);
    s.send({ type: 'batchRequested', payload: batch });
    return batch;
  };

  return {
    batch_from_text: (a) => {
      const links = extractLinks(typeof a.text === 'string' ? a.text : '');
      if (links.length === 0) throw 'No addresses found';
      return open('Links from text', links);
    },
    batch_from_pattern: (a) => open('Batch download', expandPattern(typeof a.pattern === 'string' ? a.pattern : '')),
    get_batch: (a) => batches.get(String(a.id)) ?? null,
    confirm_batch: (a) => {
      const decision = (a.decision ?? {}) as Partial<BatchDecision>;
      const batch = batches.get(String(decision.id ?? ''));
      if (!batch) throw 'batch expired';
      batches.delete(batch.id);
      const urls = new Set(decision.urls ?? []);
      const mode = decision.mode ?? { type: 'now' };
      const added: DownloadItem[] = batch.entries.filter((entry) => urls.has(entry.url)).map((entry) => {
        const fileName = decision.names?.[entry.url] ?? entry.fileName;
        return {
          id: crypto.randomUUID(), kind: /^ftps?:/i.test(entry.url) ? 'ftp' : 'http', url: entry.url, finalUrl: null, fileName,
          saveDir: decision.saveDir ?? s.settings.downloads.defaultDir, size: entry.size, downloaded: 0,
          status: mode.type === 'now' ? 'downloading' : mode.type === 'queue' ? 'queued' : 'idle', error: null,
          category: entry.category, queueId: mode.type === 'queue' ? mode.queueId : null, description: '', referer: entry.referer,
          addedAt: Date.now(), lastTryAt: null, finishedAt: null, resumable: null, relayCompatible: null, connections: 8,
          speedLimit: 0, checksum: null, trashed: false, position: s.items.size, mirrors: [], grabberProject: null, media: null,
        };
      });
      for (const item of added) s.items.set(item.id, item);
      if (added.length) s.send({ type: 'itemsAdded', payload: added });
      return added.length;
    },
    cancel_batch: (a) => {
      batches.delete(String(a.id));
      return null;
    },
  };
}
