// The mock back end's state and the core events it sends, as the real back end sends them.

import type { Bootstrap, CoreEvent, DownloadItem, PendingCapture } from '../../records/generated';
import type { Listeners } from '../listeners';


export class MockState {
  readonly items = new Map<string, DownloadItem>();
  readonly captures = new Map<string, PendingCapture>();
  queues: Bootstrap['queues'];
  categories: Bootstrap['categories'];
  settings: Bootstrap['settings'];
  grabberProjects: Bootstrap['grabberProjects'];
  readonly version: string;
  readonly dataDir: string;

  constructor(start: Bootstrap, private readonly events: Listeners) {
    for (const item of start.items) this.items.set(item.id, item);
    for (const capture of start.captures) this.captures.set(capture.id, capture);
    this.queues = start.queues;
    this.categories = start.categories;
    this.settings = start.settings;
    this.grabberProjects = start.grabberProjects;
    this.version = start.version;
    this.dataDir = start.dataDir;
  }

  snapshot(): Bootstrap {
    return structuredClone({
      version: this.version, items: [...this.items.values()], categories: this.categories, queues: this.queues,
      settings: this.settings, grabberProjects: this.grabberProjects, dataDir: this.dataDir,
      captures: [...this.captures.values()],
    });
  }

  send(event: CoreEvent): void {
    this.events.emit('core', structuredClone(event));
  }

  // The item with that id; throws the back end's text for an unknown one.
  item(id: unknown, unknownText = 'unknown item'): DownloadItem {
    const found = typeof id === 'string' ? this.items.get(id) : undefined;
    if (!found) throw unknownText;
    return found;
  }

  // Changes an item and announces it whole.
  update(id: string, change: Partial<DownloadItem>): DownloadItem {
    const next = { ...this.item(id), ...change };
    this.items.set(id, next);
    this.send({ type: 'itemUpdated', payload: next });
    return next;
  }

  remove(ids: string[]): void {
    const gone = ids.filter((id) => this.items.delete(id));
    if (gone.length) this.send({ type: 'itemsRemoved', payload: gone });
  }
}
