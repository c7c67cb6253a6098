// Conversions started from the item menu, without the tools window, followed by toasts.

import type { CoreEvent, DownloadItem, JsonObject, MediaJob, MediaRequest, Target } from '../records/generated';
import { onCoreEvent } from '../bridge/client';
import { mediaStart, openTools, revealPath } from '../bridge/commands';
import { systemLabel } from '../key_hints';
import { toast, toastOnError } from '../stores/toast_store';
import { errorText } from '../bridge/reply';
import { t } from '../../texts';
import { convertibleItemPath } from './item_paths';
import { problemText } from './problems';
import { TARGET_NAMES } from './targets';
import { fileNameOfPath } from './file_texts';
import type { ToolsTab } from '../route';

/** What the tools window opens with: its tab, the files and the size preset to select. */
export interface ToolsOpening {
  tab: ToolsTab;
  paths?: readonly string[];
  preset?: string;
}

/** Opens the tools window, or shows why it could not. */
export async function openToolsWindow(opening: ToolsOpening): Promise<void> {
  const request: JsonObject = { tab: opening.tab };
  if (opening.paths) request.paths = [...opening.paths];
  if (opening.preset !== undefined) request.preset = opening.preset;
  await toastOnError(openTools(request), t('Could not open Tools'));
}

// The jobs this window started, with their targets; they live while the window is open.
const started = new Map<string, Target>();
let subscribed = false;

/** What a `mediaJob` event of a job this window started shows. */
export function followQuickJob(job: MediaJob): void {
  const target = started.get(job.id);
  if (target === undefined) return;
  const format = TARGET_NAMES[target];
  if (job.state === 'done' && job.output !== null) {
    started.delete(job.id);
    const output = job.output;
    toast(t('Converted to {format}', { format }), {
      kind: 'success', body: fileNameOfPath(output), ms: 6000,
      action: { label: t(systemLabel('Show in folder')), run: () => void toastOnError(revealPath(output), t('Could not open the folder')) },
    });
  } else if (job.state === 'failed') {
    started.delete(job.id);
    toast(t('Couldn’t convert {name}', { name: job.name }), { kind: 'error', body: problemText(job.problem, { target }) });
  } else if (job.state === 'cancelled') {
    started.delete(job.id);
  }
}

function subscribeOnce(): void {
  if (subscribed) return;
  subscribed = true;
  void onCoreEvent((event: CoreEvent) => {
    if (event.type === 'mediaJob') followQuickJob(event.payload);
  });
}

/** Converts one finished item's file to `target` with the back end's default quality. */
export async function quickConvert(item: DownloadItem, target: Target): Promise<void> {
  const path = convertibleItemPath(item);
  if (path === null) return;
  subscribeOnce();
  let jobs: MediaJob[];
  try {
    // Without a quality: the back end's default applies.
    jobs = await mediaStart({ op: 'convert', paths: [path], target } as MediaRequest);
  } catch (error) {
    toast(t('Could not start the conversion'), { kind: 'error', body: errorText(error) });
    return;
  }
  const first = jobs[0];
  if (!first) return;
  started.set(first.id, target);
  toast(t('Converting to {format}…', { format: TARGET_NAMES[target] }), {
    body: item.fileName,
    action: { label: t('Show progress'), run: () => void openToolsWindow({ tab: 'convert' }) },
  });
}
