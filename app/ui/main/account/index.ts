// The account views, for the main window, the relay pane and the sidebar.
export { AccountButton } from './AccountButton';
export { AccountForm } from './AccountForm';
export { AccountSheet } from './AccountSheet';
export { Avatar } from './Avatar';
export { displayName, initials, refreshProfile, useAccountProfile } from './account_profile';
export { RelaySignInCard } from './RelaySignInCard';
export { SignInPrompt } from './SignInPrompt';
