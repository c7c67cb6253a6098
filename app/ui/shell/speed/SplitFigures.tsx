// "PC" and its speed, plus, "Phone" and its speed, equals, and the total in bold.
import { t } from '../../texts/translate';
import { speedValueText } from './speed_text';

export interface SplitFiguresProps {
  pc: number | null;
  phone: number | null;
  combined: number | null;
}

export function SplitFigures({ pc, phone, combined }: SplitFiguresProps) {
  return (
    <>
      <span className="speed-split__source">
        <span className="speed-split__label">{t('PC')}</span> <span className="speed-split__value">{speedValueText(pc)}</span>
      </span>
      <span className="speed-split__sign" aria-hidden="true">+</span>
      <span className="speed-split__source">
        <span className="speed-split__label">{t('Phone')}</span> <span className="speed-split__value">{speedValueText(phone)}</span>
      </span>
      <span className="speed-split__sign" aria-hidden="true">=</span>
      <strong className="speed-split__total">{speedValueText(combined)}</strong>
    </>
  );
}
