// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { captureSnapshot, safeAddress, sanitizeSnapshot, showsPlaceholder, tabSignature } from '@/lib/snapshot-dom';

function clean(html: string): HTMLDivElement {
  const div = document.createElement('div');
  div.appendChild(sanitizeSnapshot(html));
  return div;
}

describe('the snapshot sanitiser', () => {
  const hostile: [string, string][] = [
    ['a script', '<p>a</p><script>alert(1)</script>'],
    ['an event handler', '<img src="https://x.test/a.png" onerror="alert(1)">'],
    ['an upper-case event handler', '<div ONCLICK="alert(1)">a</div>'],
    ['javascript: in a link', '<a href="javascript:alert(1)">a</a>'],
    ['JaVaScRiPt: with blanks', '<a href="  JaVaScRiPt:alert(1)">a</a>'],
    ['javascript: broken by a tab', '<a href="java\tscript:alert(1)">a</a>'],
    ['javascript: as entities', '<a href="&#106;avascript:alert(1)">a</a>'],
    ['javascript: in an image', '<img src="javascript:alert(1)">'],
    ['vbscript:', '<a href="vbscript:msgbox(1)">a</a>'],
    ['a data: page in a link', '<a href="data:text/html,<script>alert(1)</script>">a</a>'],
    ['a data: SVG image', '<img src="data:image/svg+xml,<svg onload=alert(1)>">'],
    ['a protocol-relative image', '<img src="//evil.test/a.png">'],
    ['a meta refresh', '<meta http-equiv="refresh" content="0;url=https://evil.test">'],
    ['a base element', '<base href="https://evil.test/">'],
    ['a form action', '<form action="https://evil.test"><button>b</button></form>'],
    ['a formaction', '<button formaction="javascript:alert(1)">b</button>'],
    ['SVG set', '<svg><set attributeName="onmouseover" to="alert(1)"/></svg>'],
    ['SVG animate', '<svg><a><animate attributeName="href" values="javascript:alert(1)"/><text>x</text></a></svg>'],
    ['an SVG use', '<svg><use href="data:image/svg+xml,<svg id=x></svg>#x"/></svg>'],
    ['an xlink:href', '<svg><a xlink:href="javascript:alert(1)"><circle r="4"/></a></svg>'],
    ['srcset', '<img src="https://x.test/a.png" srcset="https://evil.test/b.png 2x">'],
    ['an iframe', '<iframe src="https://evil.test"></iframe>'],
    ['object and embed', '<object data="x.swf"></object><embed src="x.swf">'],
    ['a link element', '<link rel="stylesheet" href="https://evil.test/a.css">'],
    ['a style element', '<style>body{background:url(https://evil.test)}</style>'],
    ['a template', '<template><img src=x onerror=alert(1)></template>'],
    ['MathML', '<math><mtext><img src=x onerror=alert(1)></mtext></math>'],
    ['noscript', '<noscript><p title="</noscript><img src=x onerror=alert(1)>"></p></noscript>'],
    ['an id that clobbers', '<img name="cookie" id="body">'],
  ];
  const forbidden =
    /<(script|meta|base|form|iframe|object|embed|link|style|template|math|set|animate|use|noscript)\b|\son\w+=|javascript:|vbscript:|srcset|formaction|xlink|data:text|svg\+xml|evil\.test|\sname=|\sid=/i;

  it.each(hostile)('removes %s', (_name, html) => {
    const out = clean(html).innerHTML;
    expect(out).not.toMatch(forbidden);
  });

  it('keeps the markup the pages render, lucide icons included', () => {
    const page =
      '<div class="flex gap-2" data-scroll-item="x" aria-label="Özet" role="region" style="width: 40%">' +
      '<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" stroke="currentColor" ' +
      'stroke-width="2" stroke-linecap="round" stroke-linejoin="round" class="lucide lucide-bell" aria-hidden="true">' +
      '<path d="M10.268 21a2 2 0 0 0 3.464 0"></path><circle cx="12" cy="12" r="3"></circle>' +
      '<rect x="2" y="2" width="4" height="4" rx="1"></rect><polyline points="1 2 3 4"></polyline></svg>' +
      '<a href="/siparisler?x=1" class="link">Siparişler</a><a href="https://movark.app/yardim">Yardım</a>' +
      '<img src="https://cdn.test/a.png" alt="Logo"><img src="data:image/png;base64,iVBORw0KGgo=" alt="">' +
      '<table><thead><tr><th scope="col">Ad</th></tr></thead><tbody><tr><td colspan="2">Çay &amp; simit</td></tr></tbody></table>' +
      '<button type="button" disabled aria-pressed="true">Kaydet</button><input type="text" value="42" placeholder="Ara">' +
      '<ul><li>1</li></ul></div>';
    const out = clean(page);
    const expected = document.createElement('div');
    expected.innerHTML = page;
    // The namespace declaration is implied by the SVG element itself.
    expect(out.innerHTML).toBe(expected.innerHTML.replace(' xmlns="http://www.w3.org/2000/svg"', ''));
    expect(out.querySelector('svg')!.namespaceURI).toBe('http://www.w3.org/2000/svg');
    expect(out.querySelector('circle')!.namespaceURI).toBe('http://www.w3.org/2000/svg');
  });

  it('keeps a form\'s content as a plain block', () => {
    expect(clean('<form class="f"><label for="x">Ad</label></form>').innerHTML).toBe(
      '<div class="f"><label for="x">Ad</label></div>',
    );
  });

  it.each([
    ['/a', false, true],
    ['a/b?c#d', false, true],
    ['#top', false, true],
    ['https://x.test/', false, true],
    ['HTTP://x.test/', false, true],
    ['//x.test/', false, false],
    ['\\\\x.test/', false, false],
    ['/\\x.test/', false, false],
    ['mailto:a@b.test', false, false],
    ['zozavaza://localhost/x', false, false],
    ['data:image/png;base64,AA', true, true],
    ['data:image/png;base64,AA', false, false],
    ['data:image/svg+xml;base64,AA', true, false],
    ['', false, false],
  ])('address %j (image %s) kept: %s', (value, image, kept) => {
    expect(safeAddress(value, image)).toBe(kept);
  });
});

function slotWith(html: string): HTMLElement {
  const slot = document.createElement('div');
  slot.setAttribute('data-panel-slot', 'p');
  slot.innerHTML = html;
  document.body.appendChild(slot);
  return slot;
}

describe('taking a snapshot', () => {
  it('strips ids, tour anchors, test hooks, autofocus and media elements', () => {
    const slot = slotWith(
      '<h2 id="t" data-onboarding-id="tour" data-testid="title">Başlık</h2><input autofocus value="a">' +
        '<canvas></canvas><iframe></iframe><video></video><audio></audio><object></object><embed><p>son</p>',
    );
    expect(captureSnapshot(slot)).toBe('<h2>Başlık</h2><input value="a"><p>son</p>');
    expect(slot.querySelector('#t')).not.toBeNull();
  });

  it.each([
    ['a shown placeholder', '<div data-route-loading="page">…</div>'],
    ['a password field', '<input type="password">'],
    ['a PASSWORD field', '<input type="PASSWORD">'],
    ['an element that refuses snapshots', '<section data-no-snapshot><p>x</p></section>'],
  ])('takes none with %s', (_name, html) => {
    expect(captureSnapshot(slotWith(`<p>içerik</p>${html}`))).toBeNull();
  });

  it('ignores a placeholder hidden inside the page', () => {
    const slot = slotWith('<div style="display: none"><span data-route-loading="page"></span></div><p>x</p>');
    expect(showsPlaceholder(slot)).toBe(false);
    expect(captureSnapshot(slot)).toBe('<div style="display: none"><span data-route-loading="page"></span></div><p>x</p>');
  });

  it.each([
    ['no tabs', '<p>x</p>', '-'],
    [
      'two selected tabs',
      '<div role="tab" aria-selected="true" data-scroll-item="active"></div><div role="tab" aria-selected="false" data-scroll-item="done"></div>' +
        '<div role="tab" aria-selected="true" data-scroll-item="today"></div>',
      'active.today',
    ],
    ['a selected tab without a value', '<div role="tab" aria-selected="true"></div>', '-'],
    ['a selected tab in a hidden part', '<div style="display:none"><div role="tab" aria-selected="true" data-scroll-item="a"></div></div>', '-'],
  ])('the tab signature of %s', (_name, html, signature) => {
    expect(tabSignature(slotWith(html))).toBe(signature);
  });
});
