// What a job row of the tools window says: its icon, title and status line.

import type { MediaJob } from '../../shell/records/generated';
import { beforeAfterText, fileNameOfPath } from '../../shell/media/file_texts';
import { problemText } from '../../shell/media/problems';
import { t } from '../../texts';

export const isActiveJob = (job: MediaJob): boolean => job.state === 'queued' || job.state === 'preparing' || job.state === 'running';
export const isFinishedJob = (job: MediaJob): boolean => !isActiveJob(job);

const OP_ICONS = { shrink: 'shrink', zip: 'compressed', convert: 'convert' } as const;

export function jobIcon(job: MediaJob): string {
  if (job.state === 'done') return 'status-completed';
  if (job.state === 'failed') return 'status-error';
  if (job.state === 'cancelled') return 'x-circle';
  return OP_ICONS[job.op.type];
}

export function jobTitle(job: MediaJob): { text: string; tip: string } {
  const showsOutput = job.output !== null && (job.state === 'running' || job.state === 'done');
  return {
    text: showsOutput ? fileNameOfPath(job.output!) : job.name,
    tip: job.output ?? job.inputs[0] ?? '',
  };
}

const percentText = (progress: number | null): string => (progress === null ? '' : `${Math.round(progress * 100)}%`);

export function jobStatus(job: MediaJob, fetchingConverter: boolean): string {
  switch (job.state) {
    case 'queued': return t('Waiting…');
    case 'preparing': return fetchingConverter ? t('Getting the converter ready…') : t('Reading the file…');
    case 'running': {
      const percent = percentText(job.progress);
      if (job.retrying) return t('Trying a little smaller… {percent}', { percent }).trim();
      if (job.op.type === 'zip') return t('Packing… {percent}', { percent }).trim();
      if (job.op.type === 'shrink') return t('Making it smaller… {percent}', { percent }).trim();
      return t('Converting… {percent}', { percent }).trim();
    }
    case 'done': return beforeAfterText(job.before, job.after);
    case 'failed':
      return problemText(job.problem, job.op.type === 'shrink' ? { sizeBytes: job.op.targetBytes } : job.op.type === 'convert' ? { target: job.op.target } : {});
    case 'cancelled': return t('Stopped');
  }
}
