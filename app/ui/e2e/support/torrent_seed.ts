// `vandu-torrent` for scenarios: makes .torrent files and seeds them on 127.0.0.1.
import { spawn, type ChildProcess } from 'node:child_process';

export const torrentTool = process.env.VANDU_TORRENT_BIN ?? '';

// Runs the tool to its end; its standard output.
export function runTorrentTool(args: string[]): Promise<string> {
  return new Promise((resolve, reject) => {
    const child = spawn(torrentTool, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    child.stdout!.on('data', (c: Buffer) => (out += c.toString()));
    child.on('exit', (code) => (code === 0 ? resolve(out) : reject(new Error(`vandu-torrent ${args[0]} ended ${code}`))));
  });
}

// Starts the seed (at most `rate` bytes per second) and gives its magnet once it seeds.
export function startSeed(torrent: string, from: string, rate: number): Promise<{ child: ChildProcess; magnet: string }> {
  const child = spawn(torrentTool, ['seed', torrent, '--from', from, '--rate', String(rate)], { stdio: ['ignore', 'pipe', 'pipe'] });
  return new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`the seed did not start in 60 s:\n${out}`)), 60_000);
    child.stdout!.on('data', (c: Buffer) => {
      out += c.toString();
      const magnet = /^(magnet:\S+)$/m.exec(out);
      if (magnet) {
        clearTimeout(timer);
        resolve({ child, magnet: magnet[1]! });
      }
    });
    child.on('exit', (code) => reject(new Error(`the seed ended (${code}):\n${out}`)));
  });
}
