// The model window's rules, free of the page: which text names a repository, the sentence of each
// hub error, what the shown repository allows, which files a version selects, and the LM Studio
// folder of a repository.

import type { HfContext, HfRepo } from '../../shell/records/generated';
import { markText } from '../../texts/translate';

/** An http(s) address, or owner/name, optionally after "datasets/". */
export function isRepositoryLike(text: string): boolean {
  const trimmed = text.trim();
  if (/^https?:\/\//i.test(trimmed)) return true;
  return /^(datasets\/)?[A-Za-z0-9_.-]+\/[A-Za-z0-9_.-]+$/.test(trimmed);
}

const ERROR_TEXTS: Record<string, string> = {
  'hf:notFound': markText('Hugging Face has no model with this name.'),
  'hf:needsToken': markText('Not found. If it’s a private or gated model, add your Hugging Face access token below.'),
  'hf:badToken': markText('Hugging Face didn’t accept the access token.'),
  'hf:gated': markText('This model is gated: accept its terms on its Hugging Face page, then try again.'),
  'hf:rateLimited': markText('Hugging Face asks to slow down. Try again in a minute.'),
  'hf:network': markText('Couldn’t reach Hugging Face. Check the connection, or the server in Settings › AI models.'),
};

/** The English key of the banner for an error value. */
export const errorKey = (error: string): string =>
  ERROR_TEXTS[error] ?? markText('Hugging Face didn’t answer as expected. Try again later.');

export interface Presence {
  onDisk: readonly string[];
  listed: readonly string[];
}

export const presentPaths = (presence: Presence): Set<string> => new Set([...presence.onDisk, ...presence.listed]);

export const tokenNeeded = (repo: HfRepo | null, context: HfContext | null): boolean =>
  !!repo && repo.gated && !!context && context.token === null;

export const showTokenCard = (error: string, repo: HfRepo | null, context: HfContext | null): boolean =>
  error === 'hf:needsToken' || error === 'hf:badToken' || tokenNeeded(repo, context);

export function canDownload(state: {
  repo: HfRepo | null; selection: ReadonlySet<number>; adding: boolean; folder: string; context: HfContext | null;
}): boolean {
  return !!state.repo && state.selection.size > 0 && !state.adding && state.folder.trim() !== '' &&
    !tokenNeeded(state.repo, state.context);
}

/** Positions of the paths in the repository's files, present paths and unknown ones left out. */
export function positionsOf(repo: HfRepo, paths: readonly string[], present: ReadonlySet<string>): Set<number> {
  const wanted = new Set(paths.filter((p) => !present.has(p)));
  const out = new Set<number>();
  repo.files.forEach((file, i) => {
    if (wanted.has(file.path)) out.add(i);
  });
  return out;
}

/** The selection of a version chip: its files and the extras; none for an unknown label. */
export function versionSelection(repo: HfRepo, label: string, present: ReadonlySet<string>): Set<number> | null {
  const variant = repo.suggestion.variants.find((v) => v.label === label);
  if (!variant) return null;
  return positionsOf(repo, [...variant.files, ...repo.suggestion.extras], present);
}

/** Top-level folders holding a suggested path: opened when the repository is shown. */
export function suggestedFolders(repo: HfRepo): Set<string> {
  const out = new Set<string>();
  for (const path of repo.suggestion.files) {
    const slash = path.indexOf('/');
    if (slash > 0) out.add(path.slice(0, slash));
  }
  return out;
}

/** The LM Studio folder of the repository, in the folder's own kind of separator. */
export function lmStudioFolder(lmStudio: string, id: string): string {
  const separator = lmStudio.includes('\\') ? '\\' : '/';
  return `${lmStudio}/${id}`.replace(/[\\/]+/g, separator);
}

export const selectedSize = (repo: HfRepo | null, selection: ReadonlySet<number>): number =>
  repo ? [...selection].reduce((sum, i) => sum + (repo.files[i]?.size ?? 0), 0) : 0;
