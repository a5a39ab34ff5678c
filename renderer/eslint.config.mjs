import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { defineConfig, globalIgnores } from 'eslint/config';
import nextVitals from 'eslint-config-next/core-web-vitals';
import nextTs from 'eslint-config-next/typescript';
import handRead from './lint/hand-read.mjs';
import serviceText from './lint/service-text.mjs';
import statusBody from './lint/status-body.mjs';

const root = path.dirname(fileURLToPath(import.meta.url));
const features = fs
  .readdirSync(path.join(root, 'features'), { withFileTypes: true })
  .filter((e) => e.isDirectory())
  .map((e) => e.name);

// A page folder uses the kit and lib/, never another page's folder; the shared
// layers never reach up into a page.
const pageBoundaries = [
  ...features.map((name) => ({
    target: `./features/${name}`,
    from: './features',
    except: [`./${name}`],
    message: 'A page does not import another page: move what both need to the kit or lib/.',
  })),
  {
    target: ['./lib', './components', './pages'],
    from: './features',
    message: 'Shared code does not import a page; the panel loads pages through its page map.',
  },
];

// Only the door (lib/door.ts) asks a page to open something from outside it:
// a record, a tab. A page clears the request it took (null); nothing else
// sets one, in a page, the frame or lib/.
const PENDING_SETTER = '/^setPending/';
const pendingValueRules = [
  {
    // A setter is called in place (with null), never passed on or kept under another name.
    selector: `MemberExpression[property.name=${PENDING_SETTER}]:not(CallExpression[arguments.0.raw='null'] > MemberExpression.callee), ObjectPattern > Property[key.name=${PENDING_SETTER}]`,
    message: "Open a record, page or tab from outside its page through the door (lib/door: openRecord, openRoute); a page only clears its own request (null).",
  },
  {
    selector: "CallExpression[callee.object.name='useStore'][callee.property.name='setState'] Property[key.name=/^pending/]",
    message: 'The store\'s pending values are set by the door (lib/door) alone.',
  },
];

// The HTTP client's module by any name: the alias, a relative path, the bare path.
const API_MODULE = '^((@|\\.{1,2})/(.*/)?)?lib/api(/index)?(\\.[cm]?[jt]sx?)?$';

// Page folders and the frame reach the service through the kit's one read and
// write path (useApi, useWrite) and through lib/, never by the client itself
// or a cache library of their own.
const serviceImports = ({ client = true } = {}) => [
  'error',
  {
    paths: [
      { name: 'swr', message: "Read through useApi (lib/api): its data exists only in its 'ok' state." },
      { name: 'axios', message: "A page writes through the kit's useWrite (components/kit/useWrite), the frame through lib/; both read through useApi." },
    ],
    patterns: [
      { group: ['swr/*'], message: "Write through the kit's useWrite (components/kit/useWrite); read through useApi (lib/api)." },
      ...(client
        ? [
            {
              regex: API_MODULE,
              importNames: ['apiClient', 'fetchJson'],
              message: "A page writes through the kit's useWrite (its kit.send and kit.fresh), the frame through lib/; both read through useApi.",
            },
          ]
        : []),
    ],
  },
];

// The writers of a stored list, with where each takes its io.
const LIST_WRITERS = [
  ['changeSharedCatalogue', 0],
  ['writeSharedCatalogue', 3],
  ['writeCustomCategories', 2],
];
const LIST_WRITER = `/^(${LIST_WRITERS.map(([name]) => name).join('|')})$/`;

// Neither a page nor the frame talks to the service or sets the store by hand.
const serviceSyntax = [
  {
    selector: "CallExpression[callee.name='fetch'], MemberExpression[object.name=/^(window|globalThis|self)$/][property.name='fetch']",
    message: "No fetch in a page or the frame: a page reads through useApi and writes through the kit's useWrite; the frame's calls live in lib/.",
  },
  {
    // A dynamic import would reach what the import rules refuse by name.
    selector: "ImportExpression[source.value=/(^|[^a-z])lib.api(.index)?([.][cm]?[jt]sx?)?$/], ImportExpression[source.value=/^(swr|axios)([^a-z]|$)/]",
    message: "No dynamic import of the HTTP client or a cache library: a page writes through the kit's useWrite, the frame through lib/; both read through useApi.",
  },
  {
    selector: "MemberExpression[object.name='useStore'][property.name='setState'], VariableDeclarator[init.name='useStore'] > ObjectPattern > Property[key.name='setState']",
    message: "Change the store through its named actions (lib/store: selectBusiness, selectBranch, …), which keep its fields together.",
  },
  {
    // The writers of a stored list take the write's kit as their io, by its
    // own name, in place: a writer called by another name or kept as a value
    // could be handed an io that skips the kit's write path.
    selector: [
      ...LIST_WRITERS.flatMap(([name, at]) => [
        `CallExpression[callee.name='${name}']:not([arguments.${at}.name='kit'])`,
        `CallExpression[callee.property.name='${name}']:not([arguments.${at}.name='kit'])`,
      ]),
      `ImportSpecifier[imported.name=${LIST_WRITER}]:not([local.name=${LIST_WRITER}])`,
      `Identifier[name=${LIST_WRITER}]:not(CallExpression > Identifier.callee, MemberExpression > Identifier.property, ImportSpecifier > Identifier)`,
    ].join(', '),
    message: "Call a shared list writer with the write's kit as its io (useWrite's work: (kit) => writeSharedCatalogue(…, kit)), so the write keeps the kit's scope, busy row and turn.",
  },
];

// Page folders read and write only through the kit: no client calls, no cache
// library, no scoped store setters, no number parsing of field text.
const SCOPED_SETTERS = '/^(setBusinessFeatures|setModules|setBusinessType)$/';
const pageDataRules = {
  'no-restricted-imports': serviceImports(),
  'no-restricted-syntax': [
    'error',
    {
      // The store's own setters take the scope and the value; the bound store
      // done() is given takes the value alone, and only that call is allowed.
      selector: `MemberExpression[property.name=${SCOPED_SETTERS}]:not(CallExpression[arguments.length=1] > MemberExpression.callee), ObjectPattern > Property[key.name=${SCOPED_SETTERS}]`,
      message: "A business-scoped store value is set in a write's answer, through the scoped store useWrite's done() is given.",
    },
    {
      selector: "JSXAttribute[name.name='type'][value.value='number']",
      message: "No browser number field: use the kit's AmountField / AmountInput, which read Turkish text ('1.250,50', '2,125').",
    },
    {
      selector: "CallExpression[callee.name='parseFloat'], CallExpression[callee.object.name='Number'][callee.property.name='parseFloat'], CallExpression[callee.name='parseInt'], CallExpression[callee.object.name='Number'][callee.property.name='parseInt']",
      message: 'Read field text with readAmountField / amountValue (lib/amountField); a stored value with storedNumber (lib/amount).',
    },
    {
      selector: "CallExpression[callee.name='Number']",
      message: 'Read field text with readAmountField / amountValue (lib/amountField); a stored value with storedNumber (lib/amount).',
    },
    ...serviceSyntax,
    ...pendingValueRules,
  ],
};

// A writer of a stored list takes its io from the caller, that is the write's
// kit (kit.fresh, kit.send): with no default, a call without it does not compile.
const listWriterRules = [
  {
    selector: "AssignmentPattern[left.typeAnnotation.typeAnnotation.typeName.name=/^(ListWriteIo|CatalogueIo)$/]",
    message: "A list writer's io has no default: its caller passes the write's kit (kit.fresh, kit.send), so the write runs on the kit's write path.",
  },
];

export default defineConfig([
  ...nextVitals,
  ...nextTs,
  {
    files: ['**/*.{js,jsx,mjs,ts,tsx,mts,cts}'],
    settings: { 'import/resolver': { typescript: { project: path.join(root, 'tsconfig.json') } } },
    rules: {
      'import/no-restricted-paths': ['error', { basePath: root, zones: pageBoundaries }],
      // A leading underscore marks a parameter or binding kept for its place.
      '@typescript-eslint/no-unused-vars': [
        'error',
        { argsIgnorePattern: '^_', varsIgnorePattern: '^_', destructuredArrayIgnorePattern: '^_' },
      ],
      // The panel is not built with the React Compiler: these rules check what
      // the compiler needs (no ref reads in render, no state set in an effect,
      // hand-made memoisation it can keep), not whether the hooks are correct.
      // The rules of hooks and the effect dependencies stay errors.
      'react-hooks/refs': 'off',
      'react-hooks/set-state-in-effect': 'off',
      'react-hooks/immutability': 'off',
      'react-hooks/use-memo': 'off',
      'react-hooks/preserve-manual-memoization': 'off',
      'react-hooks/globals': 'off',
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      // Pictures come from the program's own scheme or the service as they are;
      // the static export has no image optimiser for next/image to use.
      '@next/next/no-img-element': 'off',
    },
  },
  {
    files: ['features/**/*.{ts,tsx}'],
    ignores: ['features/**/*.test.{ts,tsx}'],
    rules: pageDataRules,
  },
  {
    // A page sends a status only through the kit's status change, which checks the stored one first.
    files: ['features/**/*.{ts,tsx}'],
    ignores: ['features/**/*.test.{ts,tsx}'],
    plugins: { 'status-body': statusBody },
    rules: { 'status-body/no-status-body': 'error' },
  },
  {
    // Texts the service sends may be kept per language: they are drawn
    // through localName, never stringified as they are (needs the types).
    files: ['{features,components,pages,lib}/**/*.{ts,tsx}'],
    ignores: ['**/*.test.{ts,tsx}'],
    languageOptions: { parserOptions: { projectService: true, tsconfigRootDir: root } },
    plugins: { 'service-text': serviceText },
    rules: { 'service-text/no-raw-service-text': 'error' },
  },
  {
    // Readers whose answers are parsed by schemas: no field of the raw answer
    // is read as a text by hand (needs the types). Readers not converted yet
    // are left out until they are.
    files: [
      'lib/analytics.ts',
      'lib/schemas.ts',
      'lib/{alerts,packages,products}.ts',
      'features/delivery-zones/**/*.{ts,tsx}',
      'features/settings/{catalogReviews.ts,CatalogReviewsCard.tsx}',
      'features/employees/{managersAnswer.ts,ManagersSection.tsx}',
      'features/{account-analytics,campaigns,content-alerts,pos,products,qr-menu,reports,reservations,taxi}/**/*.{ts,tsx}',
      'lib/{messages,orders,resources}.ts',
      'features/{appointments,branches,hotel,messages,orders,rooms,service-tracking,settings}/**/*.{ts,tsx}',
    ],
    ignores: ['**/*.test.{ts,tsx}'],
    languageOptions: { parserOptions: { projectService: true, tsconfigRootDir: root } },
    plugins: { 'hand-read': handRead },
    rules: { 'hand-read/no-hand-read-field': 'error' },
  },
  {
    // The frame: no client, fetch or store setState of its own, and the
    // pending values left to the door.
    files: ['components/**/*.{ts,tsx}', 'pages/**/*.{ts,tsx}'],
    ignores: ['**/*.test.{ts,tsx}'],
    rules: {
      'no-restricted-imports': serviceImports(),
      'no-restricted-syntax': ['error', ...serviceSyntax, ...pendingValueRules],
    },
  },
  {
    // The kit's write hook is the one place outside lib/ that holds the client:
    // every page write (kit.send) and fresh read (kit.fresh) goes through it.
    files: ['components/kit/useWrite.ts'],
    rules: { 'no-restricted-imports': serviceImports({ client: false }) },
  },
  {
    // lib/ holds the client; it leaves the pending values to the door and the store that holds them.
    files: ['lib/**/*.{ts,tsx}'],
    ignores: ['lib/door.ts', 'lib/store.ts'],
    rules: { 'no-restricted-syntax': ['error', ...listWriterRules, ...pendingValueRules] },
  },
  {
    // The page map is the one place that names every page's module.
    files: ['components/panel/PanelShell.tsx'],
    rules: { 'import/no-restricted-paths': 'off' },
  },
  globalIgnores(['.next/**', 'out/**', 'node_modules/**', 'next-env.d.ts', 'public/**']),
]);
