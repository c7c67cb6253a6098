// "Streams detected on the page": each stream with its kind, label (else address) and size, and a
// Download button that adds it on its own.

import { Icon } from '../../assets/icons/Icon';
import { addStream } from '../../shell/bridge/commands';
import type { SniffedStream } from '../../shell/records/generated';
import { toast, toastOnError } from '../../shell/stores/toast_store';
import { formatSize, t } from '../../texts';

export function StreamList({ streams, pageUrl, title }: { streams: readonly SniffedStream[]; pageUrl: string; title: string }) {
  const add = async (stream: SniffedStream) => {
    const item = await toastOnError(addStream({ stream, pageUrl, title }), t('Could not add the stream'));
    if (item) toast(t('Stream added'), { kind: 'success', body: item.fileName });
  };
  return (
    <section className="video-section streams">
      <h2 className="video-section__head">{t('Streams detected on the page')}</h2>
      <ul className="streams__list">
        {streams.map((stream) => (
          <li key={stream.url} className="streams__row">
            <span className="streams__kind">{stream.kind.toUpperCase()}</span>
            {stream.label
              ? <span className="streams__label">{stream.label}</span>
              : <span className="streams__label streams__label--address" data-tip={stream.url}>{stream.url}</span>}
            <span className="streams__size">{stream.size !== null ? formatSize(stream.size) : ''}</span>
            <button type="button" className="button button--quiet" onClick={() => void add(stream)}>
              <Icon name="download" size={13} />
              <span>{t('Download')}</span>
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}
