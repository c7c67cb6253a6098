// nginx on 127.0.0.1 serving a folder, with /slow/ at a rate limit, for scenarios that need a
// download to stay running, /mobile/ at 1 MiB/s (a faster path that still takes seconds for a
// few MiB, such as a phone's), and /private/ behind a user name and password (`privateLogin`); given
// a certificate, the same folder over TLS on a second port too (`httpsUrl`).

import { spawn, type ChildProcess } from 'node:child_process';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// `log()`: the access log, one line a request, written when the request ends: the request line,
// the status, the Range header, whether an Authorization header came (`auth=yes|no`), and when
// the request began (`began=`, Unix seconds with
// milliseconds); `requestsSince(log, at)` keeps the lines of the requests begun at or after `at`.
export type Nginx = {
  root: string;
  url(path: string): string;
  // The address over TLS (only when started with a certificate).
  httpsUrl(path: string): string;
  log(): Promise<string>;
  close(): Promise<void>;
};

// The server's certificate and key (PEM files), such as `makeTestCa` writes.
export type NginxTls = { cert: string; key: string };

// The log's lines of the requests that began at or after `at` (Unix ms): a request cut short is
// logged only once nginx notices, which may be after requests made later.
export function requestsSince(log: string, at: number): string[] {
  return log.split('\n').filter((line) => {
    const m = / ended=([\d.]+) took=([\d.]+)$/.exec(line);
    return m !== null && (Number(m[1]) - Number(m[2])) * 1000 >= at;
  });
}

// The login of /private/ (HTTP basic authentication).
export const privateLogin = { username: 'vandu', password: 'open sesame' };

// A port of 127.0.0.1 that nothing listened on a moment ago.
export function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address() as { port: number };
      probe.close(() => resolve(port));
    });
  });
}

function tlsServer(root: string, port: number, rate: string, tls: NginxTls): string {
  return `
  server {
    listen 127.0.0.1:${port} ssl;
    ssl_certificate ${tls.cert};
    ssl_certificate_key ${tls.key};
    root ${root};
    location /slow/ { alias ${root}/; limit_rate ${rate}; }
  }`;
}

function config(dir: string, root: string, port: number, rate: string, tls?: { port: number; files: NginxTls }): string {
  // Workers of a master started as root would drop to "nobody", which cannot read test folders.
  const user = process.getuid?.() === 0 ? 'user root;\n' : '';
  return `${user}daemon off;
master_process on;
worker_processes 1;
pid ${dir}/nginx.pid;
error_log ${dir}/error.log info;
events { worker_connections 64; }
http {
  default_type application/octet-stream;
  map $http_authorization $auth_given { "" no; default yes; }
  log_format ranges '$request $status range=$http_range auth=$auth_given ended=$msec took=$request_time';
  access_log ${dir}/access.log ranges;
  client_body_temp_path ${dir}/client_body;
  proxy_temp_path ${dir}/proxy;
  fastcgi_temp_path ${dir}/fastcgi;
  uwsgi_temp_path ${dir}/uwsgi;
  scgi_temp_path ${dir}/scgi;
  server {
    listen 127.0.0.1:${port};
    root ${root};
    location /slow/ { alias ${root}/; limit_rate ${rate}; }
    location /mobile/ { alias ${root}/; limit_rate 1m; }
    location /private/ { alias ${root}/; auth_basic "Vandu tests"; auth_basic_user_file ${dir}/htpasswd; }
  }${tls ? tlsServer(root, tls.port, rate, tls.files) : ''}
}
`;
}

// Waits until the port answers HTTP, or the server ends.
export async function answers(port: number, child: ChildProcess): Promise<boolean> {
  for (let i = 0; i < 1200 && child.exitCode === null; i++) {
    try {
      await fetch(`http://127.0.0.1:${port}/`);
      return true;
    } catch {
      await new Promise((resolve) => setTimeout(resolve, 25));
    }
  }
  return false;
}

export async function startNginx(rate = '64k', tls?: NginxTls): Promise<Nginx> {
  const dir = await mkdtemp(join(tmpdir(), 'vandu-e2e-nginx-'));
  const root = join(dir, 'root');
  await mkdir(root);
  // Another process may take a probed port first: a few tries.
  for (let attempt = 0; attempt < 5; attempt++) {
    const port = await freePort();
    const tlsPort = tls ? await freePort() : 0;
    await writeFile(join(dir, 'nginx.conf'), config(dir, root, port, rate, tls ? { port: tlsPort, files: tls } : undefined));
    await writeFile(join(dir, 'htpasswd'), `${privateLogin.username}:{PLAIN}${privateLogin.password}\n`);
    const child = spawn(process.env.VANDU_NGINX ?? '/usr/sbin/nginx', ['-e', join(dir, 'error.log'), '-p', `${dir}/`, '-c', join(dir, 'nginx.conf')], {
      stdio: 'ignore',
    });
    if (await answers(port, child)) {
      return {
        root,
        url: (path) => `http://127.0.0.1:${port}${path}`,
        httpsUrl: (path) => {
          if (!tls) throw new Error('this nginx was started without a certificate');
          return `https://127.0.0.1:${tlsPort}${path}`;
        },
        log: () => readFile(join(dir, 'access.log'), 'utf8').catch(() => ''),
        close: async () => {
          const ended = new Promise((resolve) => child.once('exit', resolve));
          child.kill('SIGTERM');
          await ended;
          await rm(dir, { recursive: true, force: true });
        },
      };
    }
    child.kill('SIGKILL');
  }
  throw new Error(`nginx did not start (see ${dir}/error.log)`);
}
