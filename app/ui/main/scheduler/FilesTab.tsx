// The files tab: the queue's downloads outside the trash by position, each with its place, icon,
// name and size. A row moves by dragging or Alt+Up / Alt+Down; the move goes to the back end as
// `move_in_queue`, and the list re-sorts only when its item events bring the new positions.

import { useState, type DragEvent, type KeyboardEvent } from 'react';
import { Icon } from '../../assets/icons/Icon';
import * as commands from '../../shell/bridge/commands';
import { onMac } from '../../shell/os';
import { toastOnError } from '../../shell/stores/toast_store';
import { useItem, useItemList } from '../../shell/stores/item_store';
import { formatSize, t } from '../../texts';
import { IsolatedText } from '../../shell/IsolatedText';
import { ItemTile } from '../../shell/ItemTile';
import { dropSide, keyTarget, moveArgs } from './reorder';

// The drag's data type: the dragged row's item id.
const ROW_TYPE = 'text/x-nuvex-row';

const move = (id: string, from: number, to: number) => {
  const args = moveArgs(id, from, to);
  if (args) void toastOnError(commands.moveInQueue(args.ids, args.delta), t('Could not reorder'));
};

export function FilesTab({ queueId }: { queueId: string }) {
  const ids = useItemList((s) => Object.values(s.items)
    .filter((item) => item.queueId === queueId && !item.trashed)
    .sort((a, b) => a.position - b.position)
    .map((item) => item.id));
  const [drag, setDrag] = useState<{ from: number; over: number | null } | null>(null);
  if (ids.length === 0) {
    return <p className="sched-files__empty">{t('This queue is empty. Right-click downloads in the list and choose {command}.', { command: t('Move to queue') })}</p>;
  }
  const hint = onMac
    ? t('Drag to reorder, or focus a row and press ⌥↑ / ⌥↓.')
    : t('Drag to reorder, or focus a row and press Alt+↑ / Alt+↓.');
  return (
    <div className="sched-files">
      <ol className="sched-files__list" aria-label={t('Files in queue')}>
        {ids.map((id, index) => (
          <FileRow key={id} id={id} index={index} count={ids.length} drag={drag} setDrag={setDrag} />
        ))}
      </ol>
      <p className="sched-files__hint">{hint}</p>
    </div>
  );
}

type Drag = { from: number; over: number | null } | null;

function FileRow({ id, index, count, drag, setDrag }: {
  id: string; index: number; count: number; drag: Drag; setDrag: (drag: Drag) => void;
}) {
  const item = useItem(id);
  if (!item) return null;
  const dragged = drag?.from === index;
  const line = drag && drag.over === index && !dragged ? dropSide(drag.from, index) : null;
  const onKey = (e: KeyboardEvent) => {
    if (!e.altKey || (e.key !== 'ArrowUp' && e.key !== 'ArrowDown')) return;
    e.preventDefault();
    const target = keyTarget(index, count, e.key);
    if (target !== null) move(id, index, target);
  };
  const onDragOver = (e: DragEvent) => {
    if (!drag || !e.dataTransfer.types.includes(ROW_TYPE)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'move';
    if (drag.over !== index) setDrag({ ...drag, over: index });
  };
  const onDrop = (e: DragEvent) => {
    if (!drag || !e.dataTransfer.types.includes(ROW_TYPE)) return;
    e.preventDefault();
    const moved = e.dataTransfer.getData(ROW_TYPE) || id;
    setDrag(null);
    move(moved, drag.from, index);
  };
  return (
    <li className={`sched-file${dragged ? ' is-dragged' : ''}${line ? ` drop-${line}` : ''}`} tabIndex={0} draggable data-id={id}
      onKeyDown={onKey} onDragOver={onDragOver} onDrop={onDrop} onDragEnd={() => setDrag(null)}
      onDragStart={(e) => {
        e.dataTransfer.setData(ROW_TYPE, id);
        e.dataTransfer.effectAllowed = 'move';
        setDrag({ from: index, over: null });
      }}>
      <span className="sched-file__grip" aria-hidden="true"><Icon name="grip" size={14} /></span>
      <span className="sched-file__place">{index + 1}</span>
      <span className="sched-file__thumb"><ItemTile item={item} base="cell-name" /></span>
      <span className="sched-file__name" data-tip={item.fileName}><IsolatedText text={item.fileName} /></span>
      <span className="sched-file__size">{formatSize(item.size)}</span>
    </li>
  );
}
