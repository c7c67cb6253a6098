// The capture rules of the extension, run by `npm test` (node's test runner on an esbuild bundle).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { captureVerdict, holdsBypassKey, isExcludedHost, mediaKind, nameExtension } from '../src/capture_rules';
import { readCaptureSettings, type CaptureSettings } from '../src/protocol';

const settings = (over: Partial<CaptureSettings> = {}): CaptureSettings => ({
  ...readCaptureSettings({ extensions: ['ZIP', 'PDF'], mimeTypes: ['application/zip'], excludedSites: ['*.update.example.com', 'login.example.org'] })!,
  ...over,
});

test('the hello settings are read with their defaults and the extensions in upper case without dots', () => {
  const read = readCaptureSettings({ extensions: ['.zip', '..tar.gz'], minSize: 307200, bypassKey: 'shift', captureEnabled: false });
  assert.deepEqual(read?.extensions, ['ZIP', 'TAR.GZ']);
  assert.equal(read?.minSize, 307200);
  assert.equal(read?.bypassKey, 'shift');
  assert.equal(read?.captureEnabled, false);
  assert.equal(read?.showVideoButton, true);
  assert.equal(readCaptureSettings({ bypassKey: 'meta' })?.bypassKey, 'alt');
  assert.equal(readCaptureSettings(null), null);
  assert.equal(readCaptureSettings([1]), null);
});

test('a listed extension or MIME type of a web address is captured; the rest is left to the browser', () => {
  const facts = { url: 'https://files.example.net/a/archive.zip?x=1', filename: '', mime: '', size: 0 };
  assert.equal(captureVerdict(facts, settings()), 'capture');
  assert.equal(captureVerdict({ ...facts, url: 'https://x.example/get?id=1', mime: 'application/zip; charset=binary' }, settings()), 'capture');
  assert.equal(captureVerdict({ ...facts, url: 'https://x.example/page.html', mime: 'text/html' }, settings()), 'type');
  assert.equal(captureVerdict({ ...facts, filename: 'paper.PDF', url: 'https://x.example/dl' }, settings()), 'capture');
  assert.equal(captureVerdict(facts, settings({ captureEnabled: false })), 'off');
  assert.equal(captureVerdict({ ...facts, url: 'blob:https://x.example/1' }, settings()), 'scheme');
  assert.equal(captureVerdict({ ...facts, url: 'https://cdn.update.example.com/a.zip' }, settings()), 'excluded');
  assert.equal(captureVerdict({ ...facts, url: 'https://login.example.org/a.zip' }, settings()), 'excluded');
  assert.equal(captureVerdict({ ...facts, size: 100 }, settings({ minSize: 1024 })), 'small');
  assert.equal(captureVerdict({ ...facts, size: 0 }, settings({ minSize: 1024 })), 'capture', 'an unknown size is not too small');
  assert.equal(captureVerdict({ ...facts, url: 'https://x.example/page.html' }, settings({ extensions: [], mimeTypes: [] })), 'capture');
});

test('names, hosts, keys and media kinds', () => {
  assert.equal(nameExtension('a/b\\c.tar.gz'), 'GZ');
  assert.equal(nameExtension('.hidden'), '');
  assert.equal(nameExtension('trailing.'), '');
  assert.equal(isExcludedHost('update.example.com', ['*.update.example.com']), true);
  assert.equal(isExcludedHost('notupdate.example.com', ['update.example.com']), false);
  assert.equal(holdsBypassKey('alt', { alt: true, ctrl: false, shift: false }), true);
  assert.equal(holdsBypassKey('ctrl', { alt: true, ctrl: false, shift: false }), false);
  assert.equal(holdsBypassKey('none', { alt: true, ctrl: true, shift: true }), false);
  assert.equal(mediaKind('https://x.example/live/master.m3u8?t=1', ''), 'hls');
  assert.equal(mediaKind('https://x.example/api/play', 'application/vnd.apple.mpegurl'), 'hls');
  assert.equal(mediaKind('https://x.example/v/manifest.mpd', ''), 'dash');
  assert.equal(mediaKind('https://x.example/v/clip', 'video/mp4'), 'direct');
  assert.equal(mediaKind('https://x.example/v/seg1.ts', 'video/mp2t'), null);
  assert.equal(mediaKind('https://x.example/page', 'text/html'), null);
});
