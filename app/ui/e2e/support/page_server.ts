// The built pages (dist/) over HTTP on 127.0.0.1, with the content policy and MIME types the
// program serves them with, for scenarios that run on the mock back end.

import { readFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { extname, join, normalize, sep } from 'node:path';

export const uiDir = new URL('../..', import.meta.url).pathname;
// The built pages: VANDU_PAGES_DIR when set (the CTest run's own build), else dist/.
export const distDir = process.env.VANDU_PAGES_DIR || join(uiDir, 'dist');

// The program's content policy of its pages, read from the one place that states it.
export function pageContentPolicy(): string {
  const header = readFileSync(join(uiDir, '..', 'shell', 'page_address.hpp'), 'utf8');
  const found = /kPageContentPolicy\s*=\s*((?:"[^"]*"\s*)+);/.exec(header);
  if (!found) throw new Error('no kPageContentPolicy in app/shell/page_address.hpp');
  return [...found[1]!.matchAll(/"([^"]*)"/g)].map((piece) => piece[1]).join('');
}

const types: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
  '.wav': 'audio/wav',
};

export async function servePages(): Promise<{ origin: string; close: () => Promise<void> }> {
  const policy = pageContentPolicy();
  const server: Server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://x').pathname);
    const file = normalize(join(distDir, path === '/' ? 'index.html' : path));
    if (!file.startsWith(distDir + sep)) {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': types[extname(file)] ?? 'application/octet-stream',
        'Content-Security-Policy': policy,
        'X-Content-Type-Options': 'nosniff',
      });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () => new Promise<void>((resolve) => server.close(() => resolve())),
  };
}
