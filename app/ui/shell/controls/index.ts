// The controls every settings page and the scheduler use.

import './controls.css';

export { ListField } from './ListField';
export { NumberField } from './NumberField';
export { SettingRow, SettingsGroup, SwitchRow } from './rows';
export { Segmented, type SegmentOption } from './Segmented';
export { Select, type SelectOption } from './Select';
export { Slider } from './Slider';
export { SpeedField } from './SpeedField';
export { Stepper } from './Stepper';
export { Switch } from './Switch';
export { TextField } from './TextField';
export * from './field_text';
