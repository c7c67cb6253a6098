// The mock back end's start state: the contract fixtures of the records (app/records/fixtures/),
// the bootstrap with the download fixtures it does not hold already.

import bootstrap from '../../../../records/fixtures/Bootstrap.oneOfEach.json';
import video from '../../../../records/fixtures/DownloadItem.video.json';
import withRequest from '../../../../records/fixtures/DownloadItem.withRequest.json';
import withoutRequest from '../../../../records/fixtures/DownloadItem.withoutRequest.json';
import type { Bootstrap, DownloadItem } from '../../records/generated';

// The files' types are checked against the records by the type check (shell/records/); here they
// are taken as those records.
export function fixtureBootstrap(): Bootstrap {
  const start = structuredClone(bootstrap) as unknown as Bootstrap;
  for (const item of [video, withRequest, withoutRequest] as unknown as DownloadItem[]) {
    if (!start.items.some((held) => held.id === item.id)) start.items.push(structuredClone(item));
  }
  return start;
}
