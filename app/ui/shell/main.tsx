// The page entry of every window.

import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './App';
import { suppressContextMenu } from './context_menu';
import { parseRoute } from './route';
import { markSidebar, startAppearance, startGraphics } from './hooks';
import { loadPageFace } from './warm_fonts';
import '../styles/fonts.css';
import '../styles/tokens.css';
import '../styles/shell.css';

const root = document.documentElement;
root.dataset.window = parseRoute(window.location.hash).name;
suppressContextMenu(document);
startAppearance();
startGraphics();
markSidebar();
loadPageFace();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
