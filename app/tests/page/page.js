// The page's own script, loaded from vandu://app/: it runs. The page never shows its window.
window.pageScriptRan = true;
