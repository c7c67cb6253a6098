// The program's icon drawn as a PNG of any size: an indigo rounded tile with a white download
// arrow over a bar, smoothed by 4x4 samples a pixel. Used for the extension's and the desktop's icons.
import { deflateSync } from 'node:zlib';

const TILE = [79, 70, 229];
const MARK = [255, 255, 255];

// Coverage of the point (x, y) in the unit square: 0 outside the tile, 1 tile, 2 mark.
function shape(x, y) {
  const r = 0.2;
  const cx = Math.min(Math.max(x, r), 1 - r);
  const cy = Math.min(Math.max(y, r), 1 - r);
  if ((x - cx) ** 2 + (y - cy) ** 2 > r * r) return 0;
  const shaft = Math.abs(x - 0.5) < 0.075 && y > 0.2 && y < 0.56;
  const head = y >= 0.44 && y < 0.68 && Math.abs(x - 0.5) < (0.68 - y) * 1.05;
  const bar = y > 0.74 && y < 0.82 && x > 0.26 && x < 0.74;
  return shaft || head || bar ? 2 : 1;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buffer) {
  let c = 0xffffffff;
  for (const byte of buffer) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

export function iconPng(size) {
  const rows = [];
  const n = 4;
  for (let py = 0; py < size; py++) {
    const row = Buffer.alloc(1 + size * 4);
    for (let px = 0; px < size; px++) {
      let tile = 0;
      let mark = 0;
      for (let sy = 0; sy < n; sy++) {
        for (let sx = 0; sx < n; sx++) {
          const s = shape((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size);
          if (s === 1) tile++;
          if (s === 2) mark++;
        }
      }
      const cover = tile + mark;
      const o = 1 + px * 4;
      if (cover === 0) continue;
      for (let i = 0; i < 3; i++) row[o + i] = Math.round((TILE[i] * tile + MARK[i] * mark) / cover);
      row[o + 3] = Math.round((255 * cover) / (n * n));
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;
  header[9] = 6; // RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}
