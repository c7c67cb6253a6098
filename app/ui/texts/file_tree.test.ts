import { describe, expect, test } from 'vitest';
import { buildFileTree, toggleNode, treeSelectionState, type TreeNode } from './file_tree';

// Name, path, size and files of every node, depth first.
const outline = (node: TreeNode, depth = 0): string[] => [
  `${'  '.repeat(depth)}${node.name || '/'} [${node.path}] ${node.size} {${node.files.join(',')}}`,
  ...node.children.flatMap((c) => outline(c, depth + 1)),
];

describe('buildFileTree', () => {
  test('splits at runs of either slash, drops empty pieces and puts folders first, then by name', () => {
    const tree = buildFileTree([
      { index: 0, path: 'Show\\\\Season 1//b.mkv', size: 10 },
      { index: 1, path: '/readme.txt', size: 1 },
      { index: 2, path: 'Show/Season 1/a.mkv', size: 20 },
      { index: 3, path: 'Show/extras.nfo', size: 2 },
      { index: 4, path: 'Apple.txt', size: 4 },
    ]);
    expect(outline(tree)).toEqual([
      '/ [] 37 {0,1,2,3,4}',
      '  Show [Show] 32 {0,2,3}',
      '    Season 1 [Show/Season 1] 30 {0,2}',
      '      a.mkv [Show/Season 1/a.mkv] 20 {2}',
      '      b.mkv [Show/Season 1/b.mkv] 10 {0}',
      '    extras.nfo [Show/extras.nfo] 2 {3}',
      '  Apple.txt [Apple.txt] 4 {4}',
      '  readme.txt [readme.txt] 1 {1}',
    ]);
  });

  test('the same path twice is one node with both sizes', () => {
    const tree = buildFileTree([
      { index: 0, path: 'a/b.bin', size: 3 },
      { index: 1, path: 'a\\b.bin', size: 4 },
    ]);
    expect(outline(tree)).toEqual(['/ [] 7 {0,1}', '  a [a] 7 {0,1}', '    b.bin [a/b.bin] 7 {0,1}']);
  });

  test('a file whose path is also a folder prefix shows as a folder', () => {
    const tree = buildFileTree([
      { index: 0, path: 'z', size: 1 },
      { index: 1, path: 'z/inner', size: 2 },
      { index: 2, path: 'a', size: 3 },
    ]);
    expect(tree.children.map((c) => `${c.name}:${c.children.length}`)).toEqual(['z:1', 'a:0']);
  });

  test('names sort in locale order, not by code point', () => {
    const tree = buildFileTree(['b', 'B', 'a', 'É', 'e'].map((path, index) => ({ index, path, size: 1 })));
    expect(tree.children.map((c) => c.name)).toEqual(['a', 'b', 'B', 'e', 'É']);
  });
});

describe('treeSelectionState', () => {
  const node = { files: [1, 2, 3] };
  test.each([
    { selected: [1, 2, 3, 9], expected: 'all' },
    { selected: [2], expected: 'some' },
    { selected: [9], expected: 'none' },
    { selected: [], expected: 'none' },
  ])('$selected → $expected', ({ selected, expected }) => {
    expect(treeSelectionState(node, new Set(selected))).toBe(expected);
  });

  test('a node without files is never checked', () => {
    expect(treeSelectionState({ files: [] }, new Set([1]))).toBe('none');
  });

  test.each([
    { selected: [1, 2, 3, 9], expected: [9] },
    { selected: [2, 9], expected: [1, 2, 3, 9] },
    { selected: [], expected: [1, 2, 3] },
  ])('clicking with $selected selected leaves $expected', ({ selected, expected }) => {
    expect([...toggleNode(node, new Set(selected))].sort()).toEqual(expected);
  });
});
