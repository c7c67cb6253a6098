// The regions of the main sheet whose views come with later parts: the details pane under the
// list and the relay pane in place of the downloads content.

import { uiStore } from '../../shell/stores/ui_store';
import { t } from '../../texts';
import { Icon } from '../../assets/icons/Icon';

// The details pane at its height (0 hides it).
export function DetailsPane({ height }: { height: number }) {
  if (height <= 0) return null;
  return (
    <section className="details-pane" data-region="details-pane" style={{ height }} aria-label={t('Details')}>
      <p className="details-pane__empty">{t('Select a download to see its details')}</p>
    </section>
  );
}

// The relay pane: a toolbar with the Downloads back button; its content comes with the relay.
export function RelayPane() {
  return (
    <section className="relay-pane" data-region="relay-pane">
      <div className="toolbar" data-drag-region="">
        <button type="button" className="button" onClick={() => uiStore.getState().setPane('downloads')}>
          <Icon name="arrow-left" size={14} /> {t('Downloads')}
        </button>
      </div>
    </section>
  );
}
