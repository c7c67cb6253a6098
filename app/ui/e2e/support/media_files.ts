// Small media files made by Debian's ffmpeg from its test sources, for the scenarios that hand
// real files to the media tools, and ffprobe's reading of what the tools made.

import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { promisify } from 'node:util';
import { ffmpegPath, sources } from './video_pages';

export const ffprobePath = '/usr/bin/ffprobe';
export const canMakeMediaFiles = () => existsSync(ffmpegPath) && existsSync(ffprobePath);

const run = promisify(execFile);
const ffmpeg = (args: string[]) => run(ffmpegPath, ['-hide_banner', '-loglevel', 'error', '-y', ...args]);

/** An H.264 and AAC clip of `seconds` at 320x240. */
export async function makeClip(path: string, seconds: number): Promise<void> {
  await ffmpeg([...sources('320x240', seconds),
    '-c:v', 'libx264', '-preset', 'ultrafast', '-pix_fmt', 'yuv420p', '-c:a', 'aac', '-b:a', '64k', '-shortest', path]);
}

/** One frame of the test picture, as the file's extension says (jpg, png). */
export async function makePicture(path: string): Promise<void> {
  await ffmpeg(['-f', 'lavfi', '-i', 'testsrc=size=640x480:rate=1:duration=1', '-frames:v', '1', path]);
}

export type Probed = { formatName: string; sizeBytes: number; codecs: string[] };

/** What ffprobe reads in the file: its container, its size and the codec of each stream. */
export async function probe(path: string): Promise<Probed> {
  const { stdout } = await run(ffprobePath, ['-v', 'error', '-print_format', 'json', '-show_format', '-show_streams', path]);
  const read = JSON.parse(stdout) as { format: { format_name: string; size: string }; streams: { codec_name: string }[] };
  return { formatName: read.format.format_name, sizeBytes: Number(read.format.size), codecs: read.streams.map((s) => s.codec_name) };
}
