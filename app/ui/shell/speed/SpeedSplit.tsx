// PC + phone = total, shown while relay downloads are live.
import { t } from '../../texts/translate';
import { SplitFigures } from './SplitFigures';
import { useSpeed } from './speed_hooks';
import { speedValueText } from './speed_text';

export interface SpeedSplitProps {
  className?: string;
  showUsb?: boolean;
}

export function SpeedSplit({ className, showUsb = false }: SpeedSplitProps) {
  // without relay downloads every value reads as null, so a hidden split never renders
  const relay = useSpeed((s) => s.relay);
  const pc = useSpeed((s) => (s.relay ? s.pc : null));
  const phone = useSpeed((s) => (s.relay ? s.phone : null));
  const combined = useSpeed((s) => (s.relay ? s.combined : null));
  const usb = useSpeed((s) => (s.relay && showUsb ? s.usb : null));
  if (!relay) return null;
  return (
    <span role="group" aria-label={t('Download speed by source')} className={['speed-split', className].filter(Boolean).join(' ')}>
      <SplitFigures pc={pc} phone={phone} combined={combined} />
      {showUsb && (
        <span className="speed-split__usb" data-tip={t('Copying from your phone over USB')}>
          <span className="icon" data-icon="link" aria-hidden="true" /> {speedValueText(usb)}
        </span>
      )}
    </span>
  );
}
