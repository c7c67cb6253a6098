// The window's one sound player: settings from the item store, built-in files fetched from the
// pages' `sounds/` folder, user files through `read_sound_file`, audio elements of the page.

import { exposeForTests } from '../bridge/client';
import { readSoundFile } from '../bridge/commands';
import { after } from '../clock';
import { itemStore } from '../stores/item_store';
import { audioType, SOUNDS_PATH } from './sound_choices';
import { createSoundPlayer } from './sound_player';

let player: ReturnType<typeof createSoundPlayer> | null = null;

function pagePlayer() {
  player ??= createSoundPlayer({
    sounds: () => itemStore.getState().settings?.sounds ?? null,
    fetchBuiltin: async (file) => {
      const answer = await fetch(new URL(SOUNDS_PATH + file, document.baseURI));
      if (!answer.ok) throw new Error(`${file}: ${answer.status}`);
      return answer.arrayBuffer();
    },
    readUserFile: (path) => readSoundFile(path),
    toUrl: (bytes, name) => URL.createObjectURL(new Blob([bytes], { type: audioType(name) })),
    forgetUrl: (url) => URL.revokeObjectURL(url),
    makeElement: (url, key) => {
      const element = new Audio(url);
      element.preload = 'auto';
      // What the element plays, for the scenarios that watch the page's audio.
      element.dataset.sound = key;
      return element;
    },
    after,
  });
  return player;
}

/** Plays the sound of a kind (`complete`, `failed`, `queue`); `choice` overrides `completeSound`. */
export const playSoundFor = (kind: string, choice?: string | null): Promise<void> => pagePlayer().playSoundFor(kind, choice);
exposeForTests('__vanduPlaySound', playSoundFor);
