// Step 3: the found files by group and filter, their selection, and where they are saved.

import { useState } from 'react';
import { Icon } from '../../assets/icons/Icon';
import { SelectAllBox } from '../../shell/controls/SelectAllBox';
import { pickFolder } from '../../shell/pickers';
import type { FoundFile } from '../../shell/records/generated';
import { formatSize, t } from '../../texts';
import { downloadSelected } from './grabber_actions';
import { windowGrabberDeps as deps } from './grabber_deps';
import {
  FILE_GROUPS, groupCounts, selectAllState, selectionSummary, shownFiles, toggleFile, toggleShown, type GroupFilter,
} from './grabber_model';
import { FileTile } from './FileTile';

const groupLabel = (id: GroupFilter): string =>
  id === 'all' ? t('All') : id === 'other' ? t('Other') : t(FILE_GROUPS.find((g) => g.id === id)!.label);

function FileRow({ file, selected, onToggle }: { file: FoundFile; selected: boolean; onToggle: () => void }) {
  return (
    <tr className={`grab-row${selected ? ' is-selected' : ''}`} onClick={onToggle}>
      <td className="grab-row__check">
        <input type="checkbox" aria-label={t('Select {name}', { name: file.fileName })} checked={selected} onChange={onToggle}
          onClick={(e) => e.stopPropagation()} />
      </td>
      <td>
        <div className="grab-row__file">
          <FileTile fileName={file.fileName} />
          <span className="grab-row__names">
            <span className="grab-row__name" title={file.url}>{file.fileName}</span>
            <span className="grab-row__referer" title={file.referer}>{file.referer}</span>
          </span>
        </div>
      </td>
      <td className="grab-row__depth">{file.depth}</td>
      <td className="grab-row__size">{file.size !== null ? formatSize(file.size) : '—'}</td>
    </tr>
  );
}

export function ResultsStep({ projectId, files, selection, onSelection, defaultDir, onBack }: {
  projectId: string; files: readonly FoundFile[]; selection: ReadonlySet<string>; onSelection: (next: Set<string>) => void;
  defaultDir: string; onBack: () => void;
}) {
  const [group, setGroup] = useState<GroupFilter>('all');
  const [search, setSearch] = useState('');
  const [saveDir, setSaveDir] = useState(defaultDir);
  const [keepStructure, setKeepStructure] = useState(false);
  const groups = groupCounts(files);
  const shown = shownFiles(files, group, search);
  const summary = selectionSummary(files, selection);
  const browse = async () => {
    const picked = await pickFolder(saveDir || null);
    if (picked) setSaveDir(picked);
  };
  return (
    <>
      <div className="grab-body grab-body--results">
        <div className="grab-results__bar">
          <div className="chips" role="tablist">
            {groups.map((g) => (
              <button key={g.id} type="button" role="tab" aria-selected={g.id === group} className={`chip${g.id === group ? ' chip--on' : ''}`}
                onClick={() => setGroup(g.id)}>
                {groupLabel(g.id)} <span className="chip__count">{g.count}</span>
              </button>
            ))}
          </div>
          <span className="grab-filter">
            <Icon name="search" size={13} />
            <input data-autofocus className="input" type="search" aria-label={t('Filter results')} placeholder={t('Filter')} value={search}
              onChange={(e) => setSearch(e.target.value)} />
          </span>
        </div>
        <div className="grab-table">
          <table>
            <thead>
              <tr>
                <th className="grab-row__check"><SelectAllBox state={selectAllState(shown, selection)} onChange={() => onSelection(toggleShown(shown, selection))} /></th>
                <th>{t('File')}</th>
                <th className="grab-row__depth">{t('Depth')}</th>
                <th className="grab-row__size">{t('Size')}</th>
              </tr>
            </thead>
            <tbody>
              {shown.map((file) => (
                <FileRow key={file.url} file={file} selected={selection.has(file.url)} onToggle={() => onSelection(toggleFile(selection, file.url))} />
              ))}
            </tbody>
          </table>
        </div>
      </div>
      <footer className="grab-footer grab-footer--results">
        <div className="grab-footer__row">
          <input className="input input--mono grab-save" type="text" aria-label={t('Save folder')} spellCheck={false} value={saveDir}
            onChange={(e) => setSaveDir(e.target.value)} />
          <button type="button" className="button" onClick={() => void browse()}>{t('Browse…')}</button>
          <label className="grab-check grab-check--inline">
            <input type="checkbox" checked={keepStructure} onChange={(e) => setKeepStructure(e.target.checked)} />
            <span>{t('Keep the site’s folder structure')}</span>
          </label>
        </div>
        <div className="grab-footer__row">
          <button type="button" className="button" onClick={onBack}>{t('Back')}</button>
          <span className="grab-footer__space" />
          <span className="grab-summary">{t('{n} selected · {size}', { n: summary.count, size: formatSize(summary.bytes) })}</span>
          <button type="button" className="button button--primary" disabled={summary.count === 0}
            onClick={() => void downloadSelected(deps, projectId, files, selection, saveDir, keepStructure)}>
            <Icon name="download" size={14} /><span>{t('Download selected')}</span>
          </button>
        </div>
      </footer>
    </>
  );
}
