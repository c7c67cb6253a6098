// The page's sound player: one player per built-in file or user path, made once and reused; user
// files read once per path (a failed read or playback is forgotten, so the next sound tries the
// file again and plays the built-in sound meanwhile); one sound at a time, a user file cut after
// 5 s. Built-in files are fetched and played from object URLs, the same road as user files: the
// web view's media stack does not load media from the program's own scheme reliably.

import type { Sounds } from '../records/generated';
import { builtinFile, clampVolume, soundKind, userFile } from './sound_choices';

// The part of an audio element the player uses.
export interface SoundElement {
  volume: number;
  currentTime: number;
  play(): Promise<void>;
  pause(): void;
}

export interface SoundPlayerDeps {
  sounds(): Sounds | null;
  // Bytes of a built-in file, by file name.
  fetchBuiltin(file: string): Promise<ArrayBuffer>;
  // Bytes of a user file, by path (the back end's `read_sound_file`).
  readUserFile(path: string): Promise<ArrayBuffer>;
  // An address for bytes, and a player for an address (`key` names what it plays).
  toUrl(bytes: ArrayBuffer, name: string): string;
  forgetUrl(url: string): void;
  makeElement(url: string, key: string): SoundElement;
  // A timer on the pages' clock; the answer cancels it.
  after(ms: number, run: () => void): () => void;
}

// A user file plays up to this long.
export const USER_SOUND_LIMIT_MS = 5000;

export function createSoundPlayer(deps: SoundPlayerDeps) {
  const players = new Map<string, Promise<SoundElement>>();
  const reads = new Map<string, Promise<string>>();
  let sounding: { element: SoundElement; cancel: (() => void) | null } | null = null;
  // Requests in order: one that gets ready after a newer one started is dropped.
  let requested = 0;
  let started = 0;

  const builtinPlayer = (file: string): Promise<SoundElement> => {
    let player = players.get(file);
    if (!player) {
      player = deps.fetchBuiltin(file).then((bytes) => deps.makeElement(deps.toUrl(bytes, file), file));
      players.set(file, player);
      // A file that could not be fetched is fetched again next time.
      player.catch(() => players.delete(file));
    }
    return player;
  };

  const userPlayer = (path: string): Promise<SoundElement> => {
    const key = `custom:${path}`;
    let player = players.get(key);
    if (!player) {
      let read = reads.get(path);
      if (!read) {
        read = deps.readUserFile(path).then((bytes) => deps.toUrl(bytes, path));
        reads.set(path, read);
      }
      player = read.then((url) => deps.makeElement(url, key));
      players.set(key, player);
    }
    return player;
  };

  const forgetUser = (path: string) => {
    const read = reads.get(path);
    reads.delete(path);
    players.delete(`custom:${path}`);
    read?.then(deps.forgetUrl, () => {});
  };

  const stopSounding = () => {
    if (!sounding) return;
    sounding.cancel?.();
    sounding.element.pause();
    sounding = null;
  };

  // Starts a player from the beginning; false when a newer request already started.
  const start = (ticket: number, element: SoundElement, volume: number, limitMs: number | null): Promise<void> | null => {
    if (ticket < started) return null;
    started = ticket;
    stopSounding();
    element.volume = volume;
    element.currentTime = 0;
    const entry: { element: SoundElement; cancel: (() => void) | null } = { element, cancel: null };
    if (limitMs !== null) {
      entry.cancel = deps.after(limitMs, () => {
        element.pause();
        if (sounding === entry) sounding = null;
      });
    }
    sounding = entry;
    return element.play();
  };

  const playBuiltin = async (ticket: number, file: string, volume: number) => {
    try {
      await start(ticket, await builtinPlayer(file), volume, null);
    } catch {
      // A built-in sound that cannot play is left silent.
    }
  };

  /** Plays the sound of a kind; `choice` overrides the chosen sound of a finished download. */
  async function playSoundFor(kind: string, choice?: string | null): Promise<void> {
    const sounds = deps.sounds();
    if (!sounds || !sounds.enabled) return;
    const ticket = ++requested;
    const k = soundKind(kind);
    const chosen = choice ?? sounds.completeSound;
    const volume = clampVolume(sounds.volume);
    const file = builtinFile(k, chosen);
    const path = userFile(k, chosen, sounds);
    if (path === null) return playBuiltin(ticket, file, volume);
    try {
      const element = await userPlayer(path);
      await start(ticket, element, volume, USER_SOUND_LIMIT_MS);
    } catch {
      // A sound stopped by a newer one is no failure of its file.
      if (ticket < started) return;
      forgetUser(path);
      await playBuiltin(ticket, file, volume);
    }
  }

  return { playSoundFor };
}
