// The model window's content: the search field, the error banner, the token card, the hits or
// the shown repository with its versions and file tree, the folder and the start buttons.

import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { FreeSpaceNote, SaveFolderField } from '../../shell/add/controls';
import { FileTreeRow, toggleExpanded } from '../../shell/add/FileTreeRow';
import { lacksSpace } from '../../shell/add/free_space';
import { moreStartOptions } from '../../shell/add/start_menu';
import { useFreeSpace } from '../../shell/add/use_free_space';
import { invoke } from '../../shell/bridge/client';
import { hfAdd, hfContext, hfPresent, hfRepo, hfSearch, updateSettings } from '../../shell/bridge/commands';
import { openMenu } from '../../shell/menu/open_menu';
import type { HfContext, HfRepo, HfSearchHit, StartMode } from '../../shell/records/generated';
import { useItemStore } from '../../shell/stores/item_store';
import { toastOnError } from '../../shell/stores/toast_store';
import { buildFileTree, formatLocale, formatSize, t, toggleNode, type TreeNode } from '../../texts';
import { TOKEN_PAGE } from '../../main/settings/sections/hub_addresses';
import {
  canDownload, errorKey, isRepositoryLike, lmStudioFolder, positionsOf, presentPaths, selectedSize, showTokenCard,
  suggestedFolders, tokenNeeded, versionSelection, type Presence,
} from './model_rules';

const NO_PRESENCE: Presence = { onDisk: [], listed: [] };
const compact = (n: number) => new Intl.NumberFormat(formatLocale(), { notation: 'compact', maximumFractionDigits: 1 }).format(n);
const openLink = (url: string) => void toastOnError(invoke('plugin:opener|open_url', { url }), t('Could not open the link'));

function Downloads({ count }: { count: number | null }) {
  if (count === null) return null;
  return <span className="model-count" data-tip={t('Downloads')}><Icon name="download" size={12} />{compact(count)}</span>;
}

const fileBadge = (node: TreeNode, presence: Presence): string | null =>
  presence.listed.includes(node.path) ? t('In the list') : presence.onDisk.includes(node.path) ? t('Downloaded') : null;

export function ModelView({ source, onAdded, onCancel }: { source: string; onAdded: () => void; onCancel: () => void }) {
  const queues = useItemStore((s) => s.queues);
  const applySettings = useItemStore((s) => s.applySettings);
  const [context, setContext] = useState<HfContext | null>(null);
  const [query, setQuery] = useState(source);
  const [hits, setHits] = useState<HfSearchHit[] | null>(null);
  const [searching, setSearching] = useState(false);
  const [repo, setRepo] = useState<HfRepo | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState('');
  const [selection, setSelection] = useState<Set<number>>(new Set());
  const [expanded, setExpanded] = useState<Set<string>>(new Set());
  const [version, setVersion] = useState<string | null>(null);
  const [folder, setFolder] = useState('');
  const [presence, setPresence] = useState<Presence>(NO_PRESENCE);
  const [token, setToken] = useState('');
  const [adding, setAdding] = useState(false);
  const loadedInput = useRef('');
  const lastQuery = useRef('');
  const free = useFreeSpace(repo ? folder : '');

  const loadContext = () => hfContext().then(setContext, () => {});
  const load = (text: string) => {
    const wanted = text.trim();
    if (!wanted) return;
    loadedInput.current = wanted;
    setLoading(true);
    setError('');
    setRepo(null);
    hfRepo(wanted).then((shown) => {
      if (loadedInput.current !== wanted) return;
      setRepo(shown);
      setFolder(shown.folder);
      setVersion(shown.suggestion.variant);
      setSelection(positionsOf(shown, shown.suggestion.files, new Set()));
      setExpanded(suggestedFolders(shown));
      setPresence(NO_PRESENCE);
    }, (failure: unknown) => {
      if (loadedInput.current === wanted) setError(failure instanceof Error ? failure.message : String(failure));
    }).finally(() => {
      if (loadedInput.current === wanted) setLoading(false);
    });
  };
  const search = (text: string) => {
    lastQuery.current = text;
    setSearching(true);
    hfSearch(text).then((found) => {
      if (lastQuery.current === text) setHits(found);
    }, (failure: unknown) => {
      if (lastQuery.current === text) setError(failure instanceof Error ? failure.message : String(failure));
    }).finally(() => {
      if (lastQuery.current === text) setSearching(false);
    });
  };

  useEffect(() => {
    void loadContext();
    if (source.trim()) load(source);
    else search('');
    // The page starts once per source.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [source]);

  useEffect(() => {
    const text = query.trim();
    if (!text || isRepositoryLike(text) || text === loadedInput.current) return;
    const timer = setTimeout(() => search(text), 350);
    return () => clearTimeout(timer);
  }, [query]);

  useEffect(() => {
    if (!repo || !folder) return;
    const timer = setTimeout(() => {
      hfPresent({ kind: repo.kind, id: repo.id, sha: repo.sha, folder, files: repo.files }).then((found) => {
        setPresence(found);
        const present = presentPaths(found);
        setSelection((held) => new Set([...held].filter((i) => !present.has(repo.files[i]?.path ?? ''))));
      }, () => {});
    }, 250);
    return () => clearTimeout(timer);
  }, [repo, folder]);

  const present = useMemo(() => presentPaths(presence), [presence]);
  const tree = useMemo(() => (repo ? buildFileTree(repo.files.map((f, index) => ({ index, path: f.path, size: f.size }))) : null), [repo]);
  const size = selectedSize(repo, selection);
  const needToken = tokenNeeded(repo, context);
  const ready = canDownload({ repo, selection, adding, folder, context });
  const short = lacksSpace(size, free);

  const typed = (text: string) => {
    setQuery(text);
    if (repo && text.trim() !== loadedInput.current) {
      setRepo(null);
      loadedInput.current = '';
    }
  };
  const onEnter = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    if (isRepositoryLike(query)) load(query);
    else if (hits && hits.length > 0) pick(hits[0]!.id);
  };
  const pick = (id: string) => {
    setQuery(id);
    load(id);
  };
  const chooseVersion = (label: string) => {
    if (!repo) return;
    const chosen = versionSelection(repo, label, present);
    if (!chosen) return;
    setVersion(label);
    setSelection(chosen);
  };
  const recommended = () => {
    if (!repo) return;
    if (version && repo.suggestion.variants.length > 0) chooseVersion(version);
    else setSelection(positionsOf(repo, repo.suggestion.files, present));
  };
  const saveToken = async () => {
    const saved = await toastOnError(updateSettings({ huggingFace: { token } }), t('Could not save settings'));
    if (saved) applySettings(saved);
    setToken('');
    await loadContext();
    if (!repo) load(query.trim() ? query : source);
  };
  const add = async (mode: StartMode | null) => {
    if (!repo) return;
    setAdding(true);
    const files = [...selection].sort((a, b) => a - b).map((i) => repo.files[i]!);
    const added = await toastOnError(hfAdd({ kind: repo.kind, id: repo.id, sha: repo.sha, files, folder: folder.trim(), mode }),
      t('Could not add the model'));
    setAdding(false);
    if (added !== undefined) onAdded();
  };

  const heading = query.trim() && !isRepositoryLike(query) ? t('Models') : t('Trending on Hugging Face');
  return (
    <div className="model-view">
      <label className="add-input model-search">
        <Icon name="search" size={14} />
        <span className="sr-only">{t('Model')}</span>
        <input aria-label={t('Model')} value={query} autoFocus={!source} spellCheck={false}
          placeholder={t('Model name, link or search (e.g. Qwen/Qwen3-8B)')} onChange={(e) => typed(e.target.value)} onKeyDown={onEnter} />
        {loading || searching ? <Icon name="spinner" size={14} className="spin" /> : null}
      </label>

      {error ? <div className="model-error" role="alert"><Icon name="warning" size={14} />{t(errorKey(error))}</div> : null}

      {showTokenCard(error, repo, context) ? (
        <div className="model-token">
          <p>{repo?.gated && !error
            ? t('This model is gated: accept its terms on its Hugging Face page, then add an access token so Vandu can download it.')
            : t('An access token lets Vandu download gated and private models. Read access is enough.')}</p>
          <div className="model-token__row">
            <label className="add-input model-token__field">
              <Icon name="key" size={14} />
              <input type="password" aria-label={t('Access token')} placeholder="hf_…" value={token} onChange={(e) => setToken(e.target.value)} />
            </label>
            <button type="button" className="button" disabled={!token.trim()} onClick={() => void saveToken()}>{t('Save')}</button>
            <button type="button" className="button button--quiet" onClick={() => openLink(TOKEN_PAGE)}>{t('Create a token')}</button>
          </div>
        </div>
      ) : null}

      {!repo && hits && !loading ? (
        <section className="model-hits" aria-label={t('Models')}>
          <h2>{heading}</h2>
          {hits.length === 0 ? <p className="model-empty">{t('No models found.')}</p> : null}
          <ul>
            {hits.map((hit) => (
              <li key={hit.id}>
                <button type="button" className="model-hit" onClick={() => pick(hit.id)}>
                  <Icon name="model" size={14} />
                  <span className="model-hit__id">{hit.id}</span>
                  {hit.gguf ? <span className="model-badge">GGUF</span> : null}
                  {hit.gated ? <Icon name="lock" size={12} /> : null}
                  <Downloads count={hit.downloads} />
                </button>
              </li>
            ))}
          </ul>
        </section>
      ) : null}

      {repo && tree ? (
        <>
          <div className="model-card">
            <div className="model-card__main">
              <strong className="model-card__id">{repo.id}</strong>
              <div className="model-card__badges">
                {repo.pipelineTag ? <span className="model-badge">{repo.pipelineTag}</span> : null}
                {repo.gguf ? <span className="model-badge">GGUF</span> : null}
                {repo.gated ? <span className="model-badge"><Icon name="lock" size={11} />{t('Gated')}</span> : null}
                <Downloads count={repo.downloads} />
                <button type="button" className="button button--quiet model-link" onClick={() => openLink(repo.pageUrl)}>
                  <Icon name="external" size={12} />{t('Open on Hugging Face')}
                </button>
              </div>
            </div>
            <div className="model-card__size">
              <span className="model-card__total">{formatSize(size)}</span>
              <FreeSpaceNote free={free} needed={size} />
            </div>
          </div>

          {repo.suggestion.variants.length > 0 ? (
            <div className="model-versions" role="radiogroup" aria-label={t('Version')}>
              <span className="add-field__label">{t('Version')}</span>
              {repo.suggestion.variants.map((v) => (
                <button key={v.label} type="button" role="radio" aria-checked={version === v.label}
                  className={`model-chip${version === v.label ? ' model-chip--on' : ''}`} onClick={() => chooseVersion(v.label)}>
                  <b>{v.label}</b> {formatSize(v.size)}
                  {v.label === repo.suggestion.variant
                    ? <span className="model-star" data-tip={t('Recommended: a good balance of size and quality')}>★</span> : null}
                </button>
              ))}
            </div>
          ) : null}

          <div className="model-files-head">
            <span className="add-field__label">{t('Files')}</span>
            <span className="model-files-count">{t('{count} of {total} selected', { count: selection.size, total: repo.files.length })}</span>
            <span className="add-footer__space" />
            <button type="button" className="button button--quiet" onClick={recommended}>{t('Recommended')}</button>
            <button type="button" className="button button--quiet"
              onClick={() => setSelection(new Set(repo.files.map((_, i) => i).filter((i) => !present.has(repo.files[i]!.path))))}>
              {t('Select all')}
            </button>
            <button type="button" className="button button--quiet" onClick={() => setSelection(new Set())}>{t('None')}</button>
          </div>
          <div className="add-tree" role="tree" aria-label={t('Files')}>
            {tree.children.map((node) => (
              <FileTreeRow key={node.path} node={node} depth={0} selection={selection} expanded={expanded} badge={(n) => fileBadge(n, presence)}
                onToggle={(n) => setSelection(toggleNode(n, selection))}
                onExpand={(p) => setExpanded((held) => toggleExpanded(held, p))} />
            ))}
          </div>

          <div className="model-folder">
            <SaveFolderField value={folder} onSet={setFolder} />
            {context?.lmStudio ? (
              <button type="button" className="button button--quiet" onClick={() => setFolder(lmStudioFolder(context.lmStudio!, repo.id))}>
                {t('Save into LM Studio’s models folder')}
              </button>
            ) : null}
          </div>
        </>
      ) : null}

      <div className="add-footer model-footer">
        <div className="add-joined">
          <button type="button" className="button" disabled={!ready} onClick={() => void add({ type: 'later' })}>
            <Icon name="clock" size={14} /><span>{t('Download later')}</span>
          </button>
          <button type="button" className="button add-chevron" aria-label={t('More start options')} aria-haspopup="menu" disabled={!ready}
            onClick={(e) => openMenu(e.currentTarget, moreStartOptions(queues, (mode) => void add(mode)))}>
            <Icon name="chevron-down" size={12} />
          </button>
        </div>
        <span className="add-footer__space" />
        <button type="button" className="button button--quiet" onClick={onCancel}>{t('Cancel')}</button>
        <button type="button" className="button button--primary" disabled={!ready || short}
          data-tip={needToken ? t('Add an access token first') : short ? t('Not enough free space') : undefined}
          onClick={() => void add(null)}>
          <Icon name="download" size={14} /><span>{t('Download')}</span>
        </button>
      </div>
    </div>
  );
}
