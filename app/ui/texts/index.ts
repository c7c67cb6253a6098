// Texts and formatting: what every view imports to translate and present its data.
export * from './languages';
export * from './translate';
export * from './format/size';
export * from './format/time';
export * from './format/bidi';
export * from './format/percent';
export * from './format/time_range';
export * from './items/item_shapes';
export * from './items/status';
export * from './items/progress';
export * from './items/file_icon';
export * from './items/categories';
export * from './items/subtitle';
export * from './items/saved_path';
export * from './links';
export * from './base64';
export * from './file_tree';
export type { LanguageTable, PluralCategory, PluralText } from './tables';
