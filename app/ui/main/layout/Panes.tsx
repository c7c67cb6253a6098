// The relay pane in place of the downloads content (its view comes with the relay); the details
// pane under the list is `main/details/`.

import { uiStore } from '../../shell/stores/ui_store';
import { t } from '../../texts';
import { Icon } from '../../assets/icons/Icon';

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
