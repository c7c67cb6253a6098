// The mock's media commands: files are read by their extension (a 95 s 1080p video, a 3 min
// song, a 4000 × 3000 picture, anything else a file of no kind), a shrink is planned as fitting
// at a good grade unless the file is under the size already, and a started job waits queued
// until a test moves it on with core events. The converter is installed. Opening an output, its
// folder or the tools window answers as done: outside the program there is nothing to open.

import type { MediaFile, MediaJob, MediaRequest, ShrinkPlan, Target } from '../../records/generated';
import { fileNameOfPath } from '../../media/file_texts';
import { kindOfFileName } from '../../media/kinds';
import type { CommandTable } from './item_commands';
import type { MockState } from './state';

const TARGETS: Record<string, Target[]> = {
  video: ['mp4', 'webm', 'mp3', 'gif'], audio: ['mp3', 'm4a', 'wav', 'flac', 'ogg'], image: ['jpg', 'png', 'webp'], other: [],
};

function inspected(path: string): MediaFile {
  const name = fileNameOfPath(path);
  const kind = kindOfFileName(name);
  const ext = name.includes('.') ? name.slice(name.lastIndexOf('.') + 1).toLowerCase() : '';
  const video = kind === 'video';
  return {
    path, name, size: video ? 48_000_000 : kind === 'audio' ? 7_200_000 : 3_500_000, kind, ext,
    width: video ? 1920 : kind === 'image' ? 4000 : null, height: video ? 1080 : kind === 'image' ? 3000 : null,
    duration: video ? 95 : kind === 'audio' ? 180 : null, fps: video ? 30 : null, videoCodec: video ? 'h264' : null,
    audioCodec: video || kind === 'audio' ? 'aac' : null, videoKbps: video ? 4000 : null, audioKbps: video || kind === 'audio' ? 320 : null,
    hasAudio: video || kind === 'audio', hasAlpha: false, hasCover: false, pixFmt: null, tiled: false, folder: false,
    targets: (TARGETS[kind] ?? []).filter((t) => t !== ext), problem: null,
  };
}

function planned(file: MediaFile, targetBytes: number): ShrinkPlan {
  if (file.size <= targetBytes) {
    return { verdict: 'alreadySmall', grade: null, ext: file.ext, estSize: null, width: null, height: null, fps: null, videoKbps: null, audioKbps: null };
  }
  return {
    verdict: 'ok', grade: 'good', ext: file.ext, estSize: Math.round(targetBytes * 0.95), width: file.width && Math.round(file.width * 2 / 3),
    height: file.height && Math.round(file.height * 2 / 3), fps: file.fps, videoKbps: file.videoKbps && 1500, audioKbps: file.audioKbps && 128,
  };
}

export function mediaCommands(s: MockState): CommandTable {
  let jobs: MediaJob[] = [];
  let next = 1;
  const paths = (value: unknown): string[] => (Array.isArray(value) ? value.filter((p): p is string => typeof p === 'string') : []);
  return {
    media_inspect: (a) => paths(a.paths).map(inspected),
    media_plan: (a) => (Array.isArray(a.files) ? (a.files as MediaFile[]) : []).map((f) => planned(f, Number(a.targetBytes))),
    media_start: (a) => {
      const request = a.request as MediaRequest;
      const op: MediaJob['op'] = request.op === 'convert' ? { type: 'convert', target: request.target, quality: request.quality ?? 'standard' }
        : request.op === 'shrink' ? { type: 'shrink', targetBytes: request.targetBytes, label: request.label } : { type: 'zip' };
      const started = (request.op === 'zip' ? [request.paths] : request.paths.map((p) => [p])).map((inputs): MediaJob => ({
        id: `m${next++}`, op, inputs, name: inputs[0]!.slice(inputs[0]!.lastIndexOf('/') + 1), output: null, state: 'queued',
        progress: null, retrying: false, problem: null, detail: null, before: inputs.reduce((sum, p) => sum + inspected(p).size, 0), after: null, createdAt: Date.now(), startedAt: null, finishedAt: null,
      }));
      jobs = [...jobs, ...started];
      for (const job of started) s.send({ type: 'mediaJob', payload: job });
      return started;
    },
    media_cancel: (a) => {
      const job = jobs.find((j) => j.id === a.id);
      if (job && ['queued', 'preparing', 'running'].includes(job.state)) {
        const cancelled: MediaJob = { ...job, state: 'cancelled', finishedAt: Date.now() };
        jobs = jobs.map((j) => (j.id === job.id ? cancelled : j));
        s.send({ type: 'mediaJob', payload: cancelled });
      }
      return null;
    },
    media_jobs: () => jobs,
    open_tools: () => null,
    open_file: () => null,
    reveal_path: () => null,
    media_clear: () => (jobs = jobs.filter((j) => ['queued', 'preparing', 'running'].includes(j.state))),
  };
}
