import { describe, expect, test } from 'vitest';
import { hexDecode, hexEncode, parseRoute, type Route } from './route';

const hex = (value: unknown) => hexEncode(JSON.stringify(value));

describe('parseRoute', () => {
  test.each<[string, Route]>([
    ['', { name: 'main' }],
    ['#', { name: 'main' }],
    ['#nowhere', { name: 'main' }],
    ['#torrent', { name: 'main' }],
    [`#torrent/${hexEncode('magnet:?xt=urn:btih:abc')}`, { name: 'torrent', source: 'magnet:?xt=urn:btih:abc' }],
    ['#model', { name: 'model', source: '' }],
    [`#model/${hexEncode('org/repo')}`, { name: 'model', source: 'org/repo' }],
    ['#/capture/abc%20d', { name: 'capture', id: 'abc d' }],
    ['#capture', { name: 'main' }],
    ['#//details/7', { name: 'details', id: '7' }],
    ['#progress/a/b', { name: 'progress', id: 'a/b' }],
    ['#addurl/ignored', { name: 'addurl' }],
    ['#mini', { name: 'mini' }],
    ['#dropzone', { name: 'dropzone' }],
    ['#pulse', { name: 'pulse' }],
    [`#tools/shrink/${hex({ tab: 'convert' })}`, { name: 'tools', request: { tab: 'convert' } }],
    [`#tools/shrink/${hex({})}`, { name: 'tools', request: { tab: 'convert' } }],
    [`#tools/convert/${hex({ tab: 'shrink', paths: ['/a.mp4'] })}`, { name: 'tools', request: { tab: 'shrink', paths: ['/a.mp4'] } }],
    ['#tools/shrink/zz', { name: 'tools', request: { tab: 'shrink' } }],
    [`#tools/shrink/${hexEncode('[1]')}`, { name: 'tools', request: { tab: 'shrink' } }],
    ['#tools/shrink', { name: 'tools', request: { tab: 'shrink' } }],
    ['#tools', { name: 'tools', request: { tab: 'convert' } }],
    // An argument that is no even-length run of hex digits is used as it is; upper case decodes.
    ['#torrent/abc', { name: 'torrent', source: 'abc' }],
    ['#torrent/6g', { name: 'torrent', source: '6g' }],
    ['#torrent/C3A9', { name: 'torrent', source: 'é' }],
    ['#model/%zz', { name: 'model', source: '%zz' }],
  ])('%s', (fragment, route) => {
    expect(parseRoute(fragment)).toEqual(route);
  });
});

describe('hex codec', () => {
  test.each([
    ['é', 'c3a9'],
    ['', ''],
    ['a/b', '612f62'],
    ['😀', 'f09f9880'],
  ])('%s <-> %s', (text, encoded) => {
    expect(hexEncode(text)).toBe(encoded);
    expect(hexDecode(encoded)).toBe(text);
    expect(hexDecode(encoded.toUpperCase())).toBe(text);
  });

  test.each(['abc', 'zz', '0x12', 'c3'])('%s is kept undecoded', (text) => {
    expect(hexDecode(text)).toBe(text);
  });
});
