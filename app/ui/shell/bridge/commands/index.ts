// One wrapper per back-end command, so that no page spells a command's name or keys itself.
export * from './adding';
export * from './app_state';
export * from './items';
export * from './queues';
export * from './services';
export * from './windows';
