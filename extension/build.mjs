// Builds the extension from src/ into build/chromium (Manifest V3, a service worker, the public
// key that fixes its id) and build/firefox (Manifest V3, background scripts, the built-in Firefox
// id), and the program's icons into build/icons.
import { build } from 'esbuild';
import { mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { iconPng } from './icon.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const out = join(here, 'build');
const pkg = JSON.parse(await readFile(join(here, 'package.json'), 'utf8'));
const version = pkg.version;
const chromiumKey = (await readFile(join(here, 'chromium-key.pub.txt'), 'utf8')).trim();
const FIREFOX_ID = 'browser@vandu.quorvale.io';

const extensionIcons = [16, 32, 48, 128];
const desktopIcons = [16, 24, 32, 48, 64, 128, 256, 512];

const common = {
  name: 'Vandu',
  short_name: 'Vandu',
  version,
  description: 'Hands downloads, streams and links from the browser to the Vandu download manager.',
  icons: Object.fromEntries(extensionIcons.map((s) => [String(s), `icons/icon-${s}.png`])),
  action: { default_title: 'Open Vandu', default_icon: Object.fromEntries(extensionIcons.map((s) => [String(s), `icons/icon-${s}.png`])) },
  permissions: ['nativeMessaging', 'downloads', 'cookies', 'contextMenus', 'webRequest', 'alarms', 'tabs'],
  host_permissions: ['<all_urls>'],
  content_scripts: [{ matches: ['http://*/*', 'https://*/*'], js: ['content.js'], run_at: 'document_start', all_frames: false }],
};

const manifests = {
  chromium: {
    manifest_version: 3,
    ...common,
    key: chromiumKey,
    minimum_chrome_version: '116',
    background: { service_worker: 'worker.js' },
  },
  firefox: {
    manifest_version: 3,
    ...common,
    background: { scripts: ['worker.js'] },
    browser_specific_settings: { gecko: { id: FIREFOX_ID, strict_min_version: '128.0', data_collection_permissions: { required: ['none'] } } },
  },
};

await rm(out, { recursive: true, force: true });
await mkdir(join(out, 'icons'), { recursive: true });
for (const size of desktopIcons) await writeFile(join(out, 'icons', `vandu-${size}.png`), iconPng(size));

for (const [family, manifest] of Object.entries(manifests)) {
  const dir = join(out, family);
  await mkdir(join(dir, 'icons'), { recursive: true });
  await build({
    entryPoints: { worker: join(here, 'src/worker.ts'), content: join(here, 'src/content.ts') },
    outdir: dir,
    bundle: true,
    format: 'iife',
    target: family === 'firefox' ? 'firefox128' : 'chrome116',
    define: { __VANDU_FAMILY__: JSON.stringify(family) },
    legalComments: 'none',
    logLevel: 'warning',
  });
  await writeFile(join(dir, 'manifest.json'), `${JSON.stringify(manifest, null, 2)}\n`);
  for (const size of extensionIcons) await writeFile(join(dir, 'icons', `icon-${size}.png`), iconPng(size));
}
console.log(`extension ${version}: ${Object.keys(manifests).map((f) => join('build', f)).join(', ')}`);
