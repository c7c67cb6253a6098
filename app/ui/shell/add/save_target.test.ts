import { describe, expect, test } from 'vitest';
import { chooseCategory, emptyTarget, proposeFolder, setFolder } from './save_target';

const categories = [{ id: 'video', name: 'Video', saveDir: null }, { id: 'music', name: 'Music', saveDir: null }];
const downloads = { defaultDir: '/home/u/Downloads', useCategoryFolders: true };

describe('the save target', () => {
  test('a category moves a folder the window proposed', () => {
    const proposed = proposeFolder(emptyTarget, '/home/u/Downloads');
    expect(chooseCategory(proposed, 'video', categories, downloads)).toEqual({
      folder: '/home/u/Downloads/Video', folderSet: false, category: 'video',
    });
  });

  test('after the user picks a folder, neither a category nor a proposal moves it', () => {
    const picked = setFolder(proposeFolder(emptyTarget, '/home/u/Downloads'), '/mnt/big');
    const chosen = chooseCategory(picked, 'music', categories, downloads);
    expect(chosen).toEqual({ folder: '/mnt/big', folderSet: true, category: 'music' });
    expect(proposeFolder(chosen, '/elsewhere').folder).toBe('/mnt/big');
  });
});
