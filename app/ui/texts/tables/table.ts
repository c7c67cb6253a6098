// The shape of a language table: an English key → a text or a plural object.

export type PluralCategory = 'zero' | 'one' | 'two' | 'few' | 'many' | 'other';

/** One text per plural category of the language's rules; any of them may be missing. */
export type PluralText = Partial<Record<PluralCategory, string>>;

export type LanguageTable = Readonly<Record<string, string | PluralText>>;
