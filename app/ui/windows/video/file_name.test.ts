import { describe, expect, test } from 'vitest';
import { pageVideoId, proposedFileName } from './file_name';

const TEMPLATE = '%(title)s [%(id)s].%(ext)s';
const WATCH = 'https://www.youtube.com/watch?v=abc123';

describe('proposed file name', () => {
  test.each([
    { template: TEMPLATE, title: 'Clip', page: WATCH, name: 'Clip [abc123]' },
    { template: TEMPLATE, title: 'Clip', page: 'https://media.example/watch?v=abc123', name: 'Clip' },
    { template: `  ${TEMPLATE}  `, title: 'Clip', page: 'https://youtu.be/xyz?t=3', name: 'Clip [xyz]' },
    { template: '', title: 'Clip', page: WATCH, name: 'Clip' },
    { template: '%(title)s', title: 'Live / Day 2 / Final', page: WATCH, name: 'Final' },
    { template: '%(title)s', title: 'back\\slash', page: WATCH, name: 'slash' },
    { template: '%(title)s', title: ' . . ..', page: WATCH, name: 'download' },
    { template: '%(title)s', title: 'a\u0001b\tc:d?*', page: WATCH, name: 'a_b c_d__' },
    { template: '%(title)s', title: 'Q: <what> "is" | it', page: WATCH, name: 'Q_ _what_ _is_ _ it' },
    { template: '%(uploader)s - %(title)s (%(upload_date)s).%(ext)s', title: 'Clip', page: WATCH, name: 'Clip' },
    { template: '%(uploader)s', title: 'Clip', page: WATCH, name: 'Clip' },
    { template: '%(title)s %(broken', title: 'Clip', page: WATCH, name: 'Clip %(broken' },
    { template: '%(title)s', title: '100%(x)s done', page: WATCH, name: '100%(x)s done' },
    { template: '%(title)s   {%(id)s}', title: 'Clip', page: 'https://other.example/', name: 'Clip' },
    { template: '%(title)s.', title: 'Clip', page: WATCH, name: 'Clip' },
  ])('$template with "$title" on $page → "$name"', ({ template, title, page, name }) => {
    expect(proposedFileName(template, title, page)).toBe(name);
  });
});

describe('video id of the page', () => {
  test.each([
    { page: 'https://www.youtube.com/watch?v=abc&list=x', id: 'abc' },
    { page: 'https://m.youtube.com/watch?v=mob', id: 'mob' },
    { page: 'https://music.youtube.com/watch?v=song', id: 'song' },
    { page: 'https://youtube.com/shorts/short1', id: 'short1' },
    { page: 'https://www.youtube.com/live/stream9?feature=share', id: 'stream9' },
    { page: 'https://www.youtube.com/embed/emb', id: 'emb' },
    { page: 'https://www.youtube.com/channel/UCx', id: '' },
    { page: 'https://youtu.be/shortlink', id: 'shortlink' },
    { page: 'https://notyoutube.com/watch?v=abc', id: '' },
    { page: 'https://gaming.youtube.com/watch?v=abc', id: '' },
    { page: 'not an address', id: '' },
  ])('$page → "$id"', ({ page, id }) => {
    expect(pageVideoId(page)).toBe(id);
  });
});
