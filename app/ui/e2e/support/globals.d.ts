// What the pages put on the window for tests (the mock's hook), seen from the scenarios.
import type { MockHook } from '../../shell/bridge/mock/backend';
import type { itemStore } from '../../shell/stores/item_store';
import type { uiStore } from '../../shell/stores/ui_store';

declare global {
  interface Window {
    __vanduMock?: MockHook;
    __vanduInvoke?: (cmd: string, args?: object) => Promise<unknown>;
    __vanduItemStore?: typeof itemStore;
    __vanduMockSetup?: import('../../shell/bridge/mock/mock_transport').MockSetup;
    __vanduUiStore?: typeof uiStore;
    __vanduSaveSettings?: typeof import('../../shell/settings/save_settings').saveSettings;
    __vanduPlaySound?: typeof import('../../shell/sound/page_sound').playSoundFor;
    __vanduRelayStore?: typeof import('../../shell/speed/window_speed').windowSpeed.relay.store;
  }
}
