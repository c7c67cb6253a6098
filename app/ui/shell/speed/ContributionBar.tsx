// The bar of what this PC and the phone contributed to relay downloads, with its label
// "Phone contributed {percent}%" (all PC when neither gave anything).
import { t } from '../../texts/translate';
import type { RelayContribution } from './RelayItemSection';

export function ContributionBar({ contribution }: { contribution: Pick<RelayContribution, 'phoneShare'> }) {
  const share = contribution.phoneShare;
  return (
    <div className="relay-item__bar" role="img" aria-label={t('Phone contributed {percent}%', { percent: Math.round(share) })}>
      <span className="relay-item__bar-pc" style={{ width: `${100 - share}%` }} />
      <span className="relay-item__bar-phone" style={{ width: `${share}%` }} />
    </div>
  );
}
