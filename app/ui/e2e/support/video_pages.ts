// Media pages for the video tool, made by Debian's ffmpeg from its test sources into a served
// folder: what the tool's generic extractor finds on real sites, on loopback.
// - test_clip.html: a JSON-LD `VideoObject` "Test clip" naming dash/manifest.mpd (6 s, 640x360
//   H.264 and AAC as two on-demand files with a sidx each), with two `Clip` parts, Intro (0–2 s)
//   and Main (2–6 s), which the tool reads as chapters;
// - two_videos.html: two <video> elements (clip.mp4 of 6 s, short.mp4 of 2 s), a playlist to the tool.

import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';

export const ffmpegPath = '/usr/bin/ffmpeg';

const run = promisify(execFile);

// ffmpeg's test picture at `size` and a 440 Hz tone, both `seconds` long.
export const sources = (size: string, seconds: number) => [
  '-f', 'lavfi', '-i', `testsrc=size=${size}:rate=25:duration=${seconds}`,
  '-f', 'lavfi', '-i', `sine=frequency=440:sample_rate=44100:duration=${seconds}`,
];
// A keyframe each second, so that a part cut at whole seconds starts on one.
const encoded = ['-c:v', 'libx264', '-preset', 'ultrafast', '-profile:v', 'baseline', '-g', '25', '-pix_fmt', 'yuv420p',
  '-c:a', 'aac', '-b:a', '64k', '-movflags', '+faststart', '-shortest'];
// Fragmented files with one index (sidx) at the front, as on-demand DASH serves them.
const fragmented = ['-movflags', 'frag_keyframe+empty_moov+default_base_moof+global_sidx'];

async function ffmpeg(cwd: string, args: string[]): Promise<void> {
  await run(ffmpegPath, ['-hide_banner', '-loglevel', 'error', '-y', ...args], { cwd });
}

const manifest = `<?xml version="1.0" encoding="utf-8"?>
<MPD xmlns="urn:mpeg:dash:schema:mpd:2011" profiles="urn:mpeg:dash:profile:isoff-on-demand:2011" type="static"
     mediaPresentationDuration="PT6S" minBufferTime="PT2S">
  <Period id="0" start="PT0S">
    <AdaptationSet id="0" contentType="video" mimeType="video/mp4" segmentAlignment="true">
      <Representation id="video" codecs="avc1.42c01e" bandwidth="600000" width="640" height="360" frameRate="25">
        <BaseURL>video.mp4</BaseURL>
      </Representation>
    </AdaptationSet>
    <AdaptationSet id="1" contentType="audio" mimeType="audio/mp4" lang="en">
      <Representation id="audio" codecs="mp4a.40.2" bandwidth="64000" audioSamplingRate="44100">
        <BaseURL>audio.m4a</BaseURL>
      </Representation>
    </AdaptationSet>
  </Period>
</MPD>
`;

// Its addresses are absolute, so the page is written for the origin that serves it.
const testClipPage = (origin: string) => `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Test clip</title>
<script type="application/ld+json">
{"@context": "https://schema.org", "@type": "VideoObject", "name": "Test clip",
 "description": "Six seconds of the test pattern with a tone.",
 "contentUrl": "${origin}/dash/manifest.mpd", "encodingFormat": "application/dash+xml",
 "duration": "PT6S", "uploadDate": "2024-03-05", "thumbnailUrl": "${origin}/poster.jpg",
 "hasPart": [
  {"@type": "Clip", "name": "Intro", "startOffset": 0, "endOffset": 2, "url": "${origin}/test_clip.html#t=0"},
  {"@type": "Clip", "name": "Main", "startOffset": 2, "endOffset": 6, "url": "${origin}/test_clip.html#t=2"}
 ]}
</script>
</head><body><p>A video in two parts.</p></body></html>
`;

const twoVideosPage = `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Two clips</title></head>
<body>
<video controls src="clip.mp4"></video>
<video controls src="short.mp4"></video>
</body></html>
`;

export const canMakeVideoPages = () => existsSync(ffmpegPath);

// Writes the pages and their media into `root`, served at `origin` ("http://127.0.0.1:PORT").
export async function writeVideoPages(root: string, origin: string): Promise<void> {
  await mkdir(join(root, 'dash'), { recursive: true });
  await Promise.all([
    ffmpeg(root, [...sources('640x360', 6), ...encoded, 'clip.mp4']),
    ffmpeg(root, [...sources('640x360', 2), ...encoded, 'short.mp4']),
  ]);
  await Promise.all([
    ffmpeg(root, ['-i', 'clip.mp4', '-ss', '1', '-frames:v', '1', 'poster.jpg']),
    ffmpeg(join(root, 'dash'), ['-i', '../clip.mp4', '-map', '0:v', '-c', 'copy', ...fragmented, 'video.mp4']),
    ffmpeg(join(root, 'dash'), ['-i', '../clip.mp4', '-map', '0:a', '-c', 'copy', ...fragmented, '-f', 'mp4', 'audio.m4a']),
  ]);
  await Promise.all([
    writeFile(join(root, 'dash', 'manifest.mpd'), manifest),
    writeFile(join(root, 'test_clip.html'), testClipPage(origin)),
    writeFile(join(root, 'two_videos.html'), twoVideosPage),
  ]);
}
