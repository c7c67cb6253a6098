// Step 2: the running crawl's figures, its bar, the page it reads and the last files found.

import { Icon } from '../../assets/icons/Icon';
import type { FoundFile } from '../../shell/records/generated';
import { fileExtension, formatSize, t } from '../../texts';
import { crawlProgress, latestFiles, type CrawlState } from './grabber_model';
import { FileTile } from './FileTile';

function Figure({ label, children, warn = false }: { label: string; children: React.ReactNode; warn?: boolean }) {
  return (
    <div className={`grab-figure${warn ? ' grab-figure--warn' : ''}`}>
      <span className="grab-figure__value">{children}</span>
      <span className="grab-figure__label">{label}</span>
    </div>
  );
}

function LatestFile({ file }: { file: FoundFile }) {
  return (
    <li className="grab-latest__file">
      <FileTile fileName={file.fileName} />
      <span className="grab-latest__name" title={file.url}>{file.fileName || fileExtension(file.url)}</span>
      <span className="grab-latest__size">{file.size !== null ? formatSize(file.size) : ''}</span>
    </li>
  );
}

export function CrawlStep({ crawl, maxPages, onStop, onReview }: {
  crawl: CrawlState; maxPages: number; onStop: () => void; onReview: () => void;
}) {
  const progress = crawlProgress(crawl);
  return (
    <>
      <div className="grab-body">
        <div className="grab-figures">
          <Figure label={t('Pages scanned')}>{crawl.pages}<span className="grab-figure__of"> / {maxPages}</span></Figure>
          <Figure label={t('In queue')}>{crawl.queued}</Figure>
          <Figure label={t('Matching files')}>{crawl.files.length}</Figure>
          <Figure label={t('Errors')} warn={crawl.errors > 0}>{crawl.errors}</Figure>
        </div>
        <div className={`grab-bar${progress === null ? ' grab-bar--busy' : ''}${crawl.running ? '' : ' grab-bar--done'}`}
          role="progressbar" aria-label={t('Crawl progress')} aria-valuemin={0} aria-valuemax={100}
          aria-valuenow={progress === null ? undefined : Math.round(progress * 100)}>
          <span className="grab-bar__fill" style={progress === null ? undefined : { width: `${progress * 100}%` }} />
        </div>
        <div className="grab-current">
          {crawl.running ? (
            <><Icon name="spinner" size={14} className="grab-current__spin" /><span className="grab-current__url">{crawl.current}</span></>
          ) : (
            <><Icon name="check-circle" size={14} className="grab-current__done" /><span>{t('Finished')}</span></>
          )}
        </div>
        <ul className="grab-latest">
          {latestFiles(crawl.files).map((file) => <LatestFile key={file.url} file={file} />)}
        </ul>
      </div>
      <footer className="grab-footer">
        <span className="grab-footer__space" />
        {crawl.running ? (
          <button type="button" className="button" onClick={onStop}>
            <Icon name="stop" size={14} /><span>{t('Stop crawl')}</span>
          </button>
        ) : (
          <button type="button" className="button button--primary" onClick={onReview}>
            {t('Review {count} files', { count: crawl.files.length })}
          </button>
        )}
      </footer>
    </>
  );
}
