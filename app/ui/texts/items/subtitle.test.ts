import { describe, expect, test } from 'vitest';
import { itemSubtitle, urlHost } from './subtitle';

const categories = [{ id: 'video', name: 'Video' }, { id: 'books', name: 'Bücher' }];
const base = { url: 'https://cdn.example.org:8443/a.mp4', finalUrl: null, category: 'books', media: null };

describe('itemSubtitle', () => {
  test.each([
    { why: 'host with port, then the category name', item: base, expected: 'cdn.example.org:8443 · Bücher' },
    { why: 'the final address wins', item: { ...base, finalUrl: 'https://mirror.example.net/a.mp4' }, expected: 'mirror.example.net · Bücher' },
    { why: 'the media site and quality win', item: { ...base, category: 'video', media: { site: 'YouTube', quality: '1080p', section: null } }, expected: 'YouTube · 1080p' },
    { why: 'a magnet link is BitTorrent', item: { ...base, url: 'magnet:?xt=urn:btih:abc' }, expected: 'BitTorrent · Bücher' },
    { why: 'an unknown category is left out', item: { ...base, url: 'not a url', category: 'gone' }, expected: '' },
    {
      why: 'a section is an isolated part',
      item: { ...base, media: { site: null, quality: null, section: { start: 65, end: 150 } } },
      expected: 'cdn.example.org:8443 · Bücher · Part \u20661:05–2:30\u2069',
    },
  ])('$why', ({ item, expected }) => {
    expect(itemSubtitle(item, categories)).toBe(expected);
  });
});

test.each([
  { url: 'http://example.com/x', expected: 'example.com' },
  { url: 'ftp://files.example.com:2121/x', expected: 'files.example.com:2121' },
  { url: 'example.com/x', expected: '' },
  { url: '', expected: '' },
])('urlHost $url → "$expected"', ({ url, expected }) => {
  expect(urlHost(url)).toBe(expected);
});
