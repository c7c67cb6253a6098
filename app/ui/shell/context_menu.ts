// The web view's own context menu is kept only over editable targets and over a selection that
// holds the target; everywhere else the page suppresses it.

const nonTextInputs = new Set(['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range', 'reset', 'submit']);

function isEditable(target: Element): boolean {
  if (target instanceof HTMLInputElement) return !nonTextInputs.has(target.type);
  if (target instanceof HTMLTextAreaElement) return true;
  return target instanceof HTMLElement && target.isContentEditable;
}

function inSelection(target: Node, selection: Selection | null): boolean {
  if (!selection || selection.isCollapsed || selection.toString() === '') return false;
  for (let i = 0; i < selection.rangeCount; i++) {
    if (selection.getRangeAt(i).intersectsNode(target)) return true;
  }
  return false;
}

export function keepsContextMenu(target: EventTarget | null, selection: Selection | null): boolean {
  if (!(target instanceof Node)) return false;
  const element = target instanceof Element ? target : target.parentElement;
  if (element && isEditable(element)) return true;
  return inSelection(target, selection);
}

export function suppressContextMenu(doc: Document): void {
  doc.addEventListener('contextmenu', (event) => {
    if (!keepsContextMenu(event.target, doc.getSelection())) event.preventDefault();
  });
}
