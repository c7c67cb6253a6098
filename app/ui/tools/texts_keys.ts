// The English keys the pages use: the first argument of every `t(`, `tRich(` and `markText(` call
// written as a string (constant tables mark their texts with `markText`), read from the pages'
// sources with the TypeScript parser, so a key in a comment or an unrelated string is not one.

import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import ts from 'typescript';

const TEXT_CALLS = new Set(['t', 'tRich', 'markText']);
// The folders of the pages' sources; tests and scenarios use texts but own none.
const SOURCE_FOLDERS = ['shell', 'main', 'windows', 'texts', 'assets'];
const SKIPPED = /\.test\.tsx?$|\.d\.ts$/;

export type KeyUse = { key: string; file: string; line: number };

function sourceFiles(root: string): string[] {
  const out: string[] = [];
  const walk = (dir: string) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) {
        // The language tables hold translations, not uses.
        if (path !== join(root, 'texts', 'tables')) walk(path);
      } else if (/\.tsx?$/.test(entry.name) && !SKIPPED.test(entry.name)) {
        out.push(path);
      }
    }
  };
  for (const folder of SOURCE_FOLDERS) walk(join(root, folder));
  return out.sort();
}

function calledName(call: ts.CallExpression): string | undefined {
  const callee = call.expression;
  if (ts.isIdentifier(callee)) return callee.text;
  return undefined;
}

/** Every key written as a string in a text call of one source text. */
export function keysInSource(text: string, fileName = 'source.tsx'): { key: string; line: number }[] {
  const source = ts.createSourceFile(fileName, text, ts.ScriptTarget.Latest, true,
    fileName.endsWith('.tsx') ? ts.ScriptKind.TSX : ts.ScriptKind.TS);
  const found: { key: string; line: number }[] = [];
  const visit = (node: ts.Node) => {
    if (ts.isCallExpression(node)) {
      const name = calledName(node);
      const first = node.arguments[0];
      if (name && TEXT_CALLS.has(name) && first && (ts.isStringLiteral(first) || ts.isNoSubstitutionTemplateLiteral(first))) {
        found.push({ key: first.text, line: source.getLineAndCharacterOfPosition(first.getStart()).line + 1 });
      }
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  return found;
}

/** Every use of a key in the pages' sources under `root` (app/ui), files relative to it. */
export function collectKeyUses(root: string): KeyUse[] {
  const uses: KeyUse[] = [];
  for (const path of sourceFiles(root)) {
    const file = relative(root, path);
    for (const { key, line } of keysInSource(readFileSync(path, 'utf8'), path)) uses.push({ key, file, line });
  }
  return uses;
}

/** The distinct keys, sorted. */
export function collectKeys(root: string): string[] {
  return [...new Set(collectKeyUses(root).map((u) => u.key))].sort();
}
