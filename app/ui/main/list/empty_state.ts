// What an empty list says: by the search, the chip and the view, in that order.

import { t } from '../../texts';
import type { ListView } from '../../shell/stores/item_data';

export type EmptyButton = 'clearSearch' | 'addUrl' | 'openProject' | 'showAll';

export interface EmptyState {
  icon: string;
  heading: string;
  text: string;
  button: EmptyButton | null;
}

/** `queueName`: the shown queue's stored name, undefined when it is gone. */
export function emptyState(view: ListView, search: string, chip: string, queueName?: string): EmptyState {
  if (search.trim() !== '') {
    return { icon: 'search', heading: t('No matches for “{search}”', { search: search.trim() }),
      text: t('Search looks at file names, addresses and descriptions.'), button: 'clearSearch' };
  }
  if (chip !== 'all') {
    return { icon: 'filter', heading: t('Nothing here with this filter'),
      text: t('Switch the status filter back to All to see every download in this view.'), button: 'showAll' };
  }
  switch (view.kind) {
    case 'trash':
      return { icon: 'trash', heading: t('Trash is empty'),
        text: t('Deleted downloads stay here until you empty the trash, so you can restore them.'), button: null };
    case 'queue':
      return { icon: 'queue', heading: queueName === undefined ? t('This queue is empty') : t('{queue} is empty', { queue: queueName }),
        text: t('Right-click downloads and choose Move to queue, or pick this queue in the Download File dialog.'), button: null };
    case 'status':
      return view.id === 'finished'
        ? { icon: 'status-completed', heading: t('Nothing finished yet'), text: t('Completed downloads appear here.'), button: null }
        : { icon: 'status-completed', heading: t('All caught up'), text: t('Every download has finished.'), button: null };
    case 'category':
      return { icon: 'custom-folder', heading: t('No downloads in this category'),
        text: t('Files are sorted into categories by their extension.'), button: 'addUrl' };
    case 'grabber':
      return { icon: 'globe', heading: t('Nothing downloaded from this project'),
        text: t('Open the project to pick files from the crawl results.'), button: 'openProject' };
    default:
      return { icon: 'download', heading: t('No downloads yet'),
        text: t('Paste a link, drop one here, or let the browser extension hand downloads to Vandu.'), button: 'addUrl' };
  }
}
