// The main window's toasts about core events: failed downloads, finished queues, notices from the
// back end, links copied to the clipboard, and addresses added again while already in the list.

import { onCoreEvent } from '../shell/bridge/client';
import { addUrl, batchFromText } from '../shell/bridge/commands';
import type { CoreEvent, DownloadItem } from '../shell/records/generated';
import { toast, toastOnError } from '../shell/stores/toast_store';
import { itemStore } from '../shell/stores/item_store';
import { inlineValue, t, translatedName } from '../texts';

function clipboardToast(urls: string[]): void {
  if (urls.length === 0) return;
  const many = urls.length > 1;
  toast(many ? `${urls.length} links copied` : 'Link copied', {
    body: urls[0]!,
    action: {
      label: 'Download',
      run: () =>
        void (many
          ? toastOnError(batchFromText(urls.join('\n')), 'Could not add the links')
          : toastOnError(addUrl({ url: urls[0]! }), 'Could not add the link')),
    },
  });
}

// Added downloads whose address another download outside the trash already has (before or after
// the store took the new ones in).
function addedAgain(added: readonly DownloadItem[]): DownloadItem[] {
  const ids = new Set(added.map((item) => item.id));
  const known = new Set<string>();
  for (const item of Object.values(itemStore.getState().items)) {
    if (ids.has(item.id) || item.trashed) continue;
    known.add(item.url);
    if (item.finalUrl) known.add(item.finalUrl);
  }
  return added.filter((item) => known.has(item.url));
}

function addedAgainToast(added: readonly DownloadItem[]): void {
  const again = addedAgain(added);
  if (again.length === 0) return;
  const names = again.map((item) => inlineValue(item.fileName)).join(', ');
  toast(t('This address was already in the list'), { kind: 'warning', body: names, ms: 8000 });
}

export function showCoreToast(event: CoreEvent): void {
  const payload = (event as { payload?: unknown }).payload;
  switch (event.type) {
    case 'failed': {
      const item = payload as DownloadItem;
      const name = inlineValue(item.fileName);
      toast('Download failed', { kind: 'error', body: item.error ? `${name} — ${inlineValue(item.error)}` : name });
      return;
    }
    case 'queueFinished':
      toast(`${inlineValue(translatedName(String((payload as { name?: unknown }).name ?? '')))} finished`, { kind: 'success' });
      return;
    case 'notify': {
      const notice = payload as { title?: string; body?: string };
      toast(notice.title ?? '', notice.body ? { body: notice.body } : {});
      return;
    }
    case 'itemsAdded':
      if (Array.isArray(payload)) addedAgainToast(payload as DownloadItem[]);
      return;
    case 'clipboardUrls':
      if (Array.isArray(payload)) clipboardToast(payload.filter((url): url is string => typeof url === 'string'));
      return;
  }
}

// Subscribes for the life of the main window's view; the returned function ends it.
export function subscribeCoreToasts(): () => void {
  let unlisten: (() => void) | undefined;
  let ended = false;
  void onCoreEvent(showCoreToast).then((stop) => (ended ? stop() : (unlisten = stop)));
  return () => {
    ended = true;
    unlisten?.();
  };
}
