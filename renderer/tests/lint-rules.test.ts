// The lint keeps pages and the frame off the service and the store's hand
// setters. Flat config gives a file one list per rule: an entry that sets
// no-restricted-syntax or no-restricted-imports again for the same files
// replaces the earlier list. Each forbidden use is planted in a file of every
// file set and must be refused there with its own message.
import path from 'node:path';
import { ESLint, type Linter } from 'eslint';
import { beforeAll, describe, expect, it } from 'vitest';

const root = path.resolve(__dirname, '..');

// The types-based rule is checked by its own test; without it a planted text
// needs no type program, which keeps this file quick.
const untyped: Linter.Config = {
  files: ['**/*.{ts,tsx}'],
  languageOptions: { parserOptions: { projectService: false, project: null } },
  rules: { 'service-text/no-raw-service-text': 'off' },
};

const CLIENT = /kit's useWrite \(its kit\.send and kit\.fresh\)/;
const FETCH = /No fetch in a page or the frame/;
const SWR_WRITE = /Write through the kit's useWrite/;
const DYNAMIC = /No dynamic import of the HTTP client/;
const SET_STATE = /named actions \(lib\/store/;
const LIST_WRITER = /Call a shared list writer with the write's kit/;
const PENDING_SETTER = /through the door \(lib\/door/;
const PENDING_STATE = /pending values are set by the door/;
const IO_DEFAULT = /list writer's io has no default/;

type Plant = [code: string, message: RegExp | null];

// `up` is the file's way back to the renderer's root, for a relative import.
const frameUses = (up: string): Plant[] => [
  [`import { apiClient } from '${up}lib/api';`, CLIENT],
  [`import { fetchJson } from '@/lib/api';`, CLIENT],
  [`fetch('/api/vendor/businesses');`, FETCH],
  [`window.fetch('/api/vendor/businesses');`, FETCH],
  [`import useSWRMutation from 'swr/mutation';`, SWR_WRITE],
  [`void import('${up}lib/api');`, DYNAMIC],
  [`void import('swr/mutation');`, DYNAMIC],
  [`useStore.setState({ selectedBranchId: 'b2' });`, SET_STATE],
  [`const { setState } = useStore;`, SET_STATE],
  [`writeSharedCatalogue('b1', 'product', (l) => l, { fresh: async () => null, send: async () => null });`, LIST_WRITER],
  [`writeCustomCategories('b1', (l) => l);`, LIST_WRITER],
  [`changeSharedCatalogue(io, 'b1', 'product', (l) => l);`, LIST_WRITER],
  [`import { writeSharedCatalogue as write } from '@/lib/sharedCatalogue';`, LIST_WRITER],
  [`useStore.getState().setPendingSettingsTab('hours');`, PENDING_SETTER],
  [`useStore.setState({ pendingOpen: { nonce: 1 } });`, PENDING_STATE],
  // What the rules leave alone.
  [`writeSharedCatalogue('b1', 'product', (l) => l, kit);`, null],
  [`changeSharedCatalogue(kit, 'b1', 'product', (l) => l);`, null],
  [`useStore.getState().setPendingSettingsTab(null);`, null],
];

const FILE_SETS: [file: string, plants: Plant[]][] = [
  ['features/products/ProductsPage.tsx', frameUses('../../')],
  ['features/branches/SharedTab.tsx', frameUses('../../')],
  ['components/panel/Sidebar.tsx', frameUses('../../')],
  ['components/AppFrame.tsx', frameUses('../')],
  ['pages/index.tsx', frameUses('../')],
  // The write hook alone may hold the client; the rest holds for it too.
  [
    'components/kit/useWrite.ts',
    [
      ...frameUses('../../').filter(([, m]) => m !== CLIENT && m !== DYNAMIC),
      [`import { apiClient } from '@/lib/api';`, null],
      [`void import('swr/mutation');`, DYNAMIC],
    ],
  ],
  [
    'lib/notifications.ts',
    [
      [`useStore.getState().setPendingUrunlerTab('packages');`, PENDING_SETTER],
      [`useStore.setState({ pendingSettingsTab: 'hours' });`, PENDING_STATE],
      [`export async function write(io: ListWriteIo = {} as ListWriteIo) { return io; }`, IO_DEFAULT],
      [`export async function write2(io: ListWriteIo) { return io; }`, null],
    ],
  ],
];

describe('service and store rules, per file set', () => {
  let eslint: ESLint;
  // Loading the config, its plugins and the parser takes the first lint a while on a busy machine.
  beforeAll(async () => {
    eslint = new ESLint({ cwd: root, overrideConfig: untyped });
    await eslint.lintText('\n', { filePath: path.join(root, FILE_SETS[0][0]) });
  }, 180_000);

  it.each(FILE_SETS)('%s refuses each planted use with its message', async (file, plants) => {
    // A planted line in place of the file's text: only the rules under test are read.
    const text = plants.map(([code]) => code).join('\n') + '\n';
    const [result] = await eslint.lintText(text, { filePath: path.join(root, file) });
    expect(result.messages.filter((m) => m.fatal)).toEqual([]);
    const said = plants.map(([code], i) => ({
      code,
      messages: result.messages
        .filter((m) => m.line === i + 1 && /^no-restricted-(syntax|imports)$/.test(m.ruleId ?? ''))
        .map((m) => m.message),
    }));
    // All lines at once, so a failure names every use let through.
    expect(said).toEqual(
      plants.map(([code, message]) => ({ code, messages: message ? expect.arrayContaining([expect.stringMatching(message)]) : [] })),
    );
  });

  it.each([
    ['features/dashboard/DashboardPage.tsx', ['status-body/no-status-body']],
    ['features/qr-menu/QrMenuPage.tsx', ['status-body/no-status-body']],
    // The kit itself sends what its status change was given.
    ['components/kit/useWrite.ts', []],
  ])('%s: a status sent around the kit’s status change', async (file, rules) => {
    const text = `export const f = (kit: { send: (...a: unknown[]) => unknown }) => kit.send('patch', '/api/vendor/orders', { orderId: 'o1', status: 'cancelled' });\n`;
    const [result] = await eslint.lintText(text, { filePath: path.join(root, file) });
    expect(result.messages.filter((m) => m.fatal || m.ruleId?.startsWith('status-body/')).map((m) => m.ruleId)).toEqual(rules);
  });
});
