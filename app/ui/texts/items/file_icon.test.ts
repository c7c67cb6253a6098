import { describe, expect, test } from 'vitest';
import { fileExtension, fileIcon } from './file_icon';

describe('fileExtension', () => {
  test.each([
    { name: 'a.MKV', expected: 'mkv' },
    { name: 'archive.tar.gz', expected: 'gz' },
    { name: '.bashrc', expected: '' },
    { name: 'README', expected: '' },
    { name: 'trailing.', expected: '' },
    { name: '.config.json', expected: 'json' },
  ])('$name → "$expected"', ({ name, expected }) => {
    expect(fileExtension(name)).toBe(expected);
  });
});

describe('fileIcon', () => {
  test.each([
    { item: { kind: 'torrent', fileName: 'ubuntu.iso', category: 'programs' }, icon: 'magnet', tint: '--type-archive' },
    { item: { kind: 'http', fileName: 'a.MKV', category: 'other' }, icon: 'file-video', tint: '--type-video' },
    { item: { kind: 'http', fileName: 'song.opus', category: 'other' }, icon: 'file-audio', tint: '--type-audio' },
    { item: { kind: 'http', fileName: 'paper.pdf', category: 'documents' }, icon: 'file-pdf', tint: '--type-document' },
    { item: { kind: 'http', fileName: 'x.AppImage', category: 'programs' }, icon: 'file-exe', tint: '--type-program' },
    { item: { kind: 'http', fileName: 'disk.vhdx', category: 'other' }, icon: 'disk-image', tint: '--type-program' },
    { item: { kind: 'http', fileName: 'main.cpp', category: 'other' }, icon: 'file-code', tint: '--type-other' },
    { item: { kind: 'http', fileName: 'a.torrent', category: 'other' }, icon: 'torrent', tint: '--type-other' },
    { item: { kind: 'hls', fileName: 'stream', category: 'other' }, icon: 'file-video', tint: '--type-video' },
    { item: { kind: 'http', fileName: 'clip', category: 'video' }, icon: 'file-video', tint: '--type-video' },
    { item: { kind: 'http', fileName: '.bashrc', category: 'music' }, icon: 'file-audio', tint: '--type-audio' },
    { item: { kind: 'ftp', fileName: 'data.bin', category: 'other' }, icon: 'file', tint: '--type-other' },
  ])('$item.kind $item.fileName in $item.category → $icon', ({ item, icon, tint }) => {
    expect(fileIcon(item)).toEqual({ icon, tint });
  });
});
