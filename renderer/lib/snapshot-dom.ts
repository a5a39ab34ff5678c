// Taking a page's picture and rebuilding it safely. A stored snapshot
// outlives restarts in an origin that holds the desktop commands, so it is
// rebuilt from an allow-list of what the pages render, node by node, and
// never parsed as HTML into the live document.
import { DEFAULT_TAB_SIGNATURE } from './snapshots';

const SVG_NS = 'http://www.w3.org/2000/svg';
const HTML_NS = 'http://www.w3.org/1999/xhtml';

const HTML_ELEMENTS = new Set(
  (
    'a abbr address article aside b bdi bdo blockquote br button caption cite code col colgroup data dd del ' +
    'details dfn div dl dt em fieldset figcaption figure footer h1 h2 h3 h4 h5 h6 header hr i img input ins ' +
    'kbd label legend li main mark meter nav ol optgroup option output p picture pre progress q s samp ' +
    'section select small span strong sub summary sup table tbody td textarea tfoot th thead time tr u ul var wbr'
  ).split(' '),
);
// Forms keep their look as plain blocks; they never submit anywhere.
const HTML_RENAMED: Record<string, string> = { form: 'div' };

const SVG_ELEMENTS = new Set(
  'svg g path circle ellipse line polyline polygon rect title desc defs clipPath linearGradient radialGradient stop'.split(
    ' ',
  ),
);

const COMMON_ATTRIBUTES = new Set(
  (
    'class style title role dir lang hidden alt width height colspan rowspan scope headers type value ' +
    'placeholder checked disabled readonly selected multiple open min max step for datetime rel target ' +
    'tabindex inputmode maxlength'
  ).split(' '),
);
const SVG_ATTRIBUTES = new Set(
  (
    'viewBox xmlns fill stroke stroke-width stroke-linecap stroke-linejoin stroke-dasharray stroke-dashoffset ' +
    'stroke-opacity stroke-miterlimit fill-opacity fill-rule clip-rule clip-path opacity d cx cy r rx ry x y x1 y1 ' +
    'x2 y2 points transform preserveAspectRatio focusable offset stop-color stop-opacity gradientUnits ' +
    'gradientTransform visibility'
  ).split(' '),
);

const IMAGE_DATA = /^data:image\/(png|jpeg|jpg|gif|webp|avif);/i;

/** Whether an address may stay in a snapshot: http(s), the page's own origin, or (images) data. */
export function safeAddress(value: string, image: boolean): boolean {
  // The URL parser drops these characters, so "java\tscript:" is still a scheme.
  const v = value.replace(/[\u0000-\u0020\u007f]/g, '');
  if (v === '') return false;
  const scheme = /^([a-z][a-z0-9+.-]*):/i.exec(v);
  if (scheme) {
    const name = scheme[1].toLowerCase();
    if (name === 'http' || name === 'https') return true;
    return image && IMAGE_DATA.test(v);
  }
  // Relative addresses stay on the page's origin; "//host" would leave it.
  return !v.startsWith('//') && !v.startsWith('\\\\') && !/^[\\/][\\/]/.test(v);
}

function keepAttribute(element: Element, name: string, value: string, svg: boolean): boolean {
  if (name.startsWith('on')) return false;
  if (name.startsWith('aria-') || name.startsWith('data-')) return true;
  if (name === 'href') return !svg && element.localName === 'a' && safeAddress(value, false);
  if (name === 'src') return !svg && element.localName === 'img' && safeAddress(value, true);
  if (svg) return SVG_ATTRIBUTES.has(name) || COMMON_ATTRIBUTES.has(name);
  return COMMON_ATTRIBUTES.has(name);
}

function rebuild(source: Node, into: Node, doc: Document): void {
  source.childNodes.forEach((child) => {
    if (child.nodeType === Node.TEXT_NODE) {
      into.appendChild(doc.createTextNode(child.nodeValue ?? ''));
      return;
    }
    if (child.nodeType !== Node.ELEMENT_NODE) return;
    const el = child as Element;
    const svg = el.namespaceURI === SVG_NS;
    let made: Element;
    if (svg) {
      if (!SVG_ELEMENTS.has(el.localName)) return;
      made = doc.createElementNS(SVG_NS, el.localName);
    } else if (el.namespaceURI === HTML_NS || el.namespaceURI === null) {
      const name = HTML_RENAMED[el.localName] ?? el.localName;
      if (!HTML_ELEMENTS.has(name)) return;
      made = doc.createElement(name);
    } else {
      return;
    }
    for (const attr of Array.from(el.attributes)) {
      // Namespaced attributes (xlink:href and the like) never stay.
      if (attr.namespaceURI !== null) continue;
      const name = svg ? attr.name : attr.name.toLowerCase();
      if (keepAttribute(el, name, attr.value, svg)) made.setAttribute(name, attr.value);
    }
    into.appendChild(made);
    rebuild(el, made, doc);
  });
}

/** A fragment of new nodes for the document, holding only the allowed parts of the HTML. */
export function sanitizeSnapshot(html: string, doc: Document = document): DocumentFragment {
  // DOMParser makes an inert document: nothing in it runs or loads.
  const parsed = new DOMParser().parseFromString(`<!doctype html><body>${html}`, 'text/html');
  const fragment = doc.createDocumentFragment();
  rebuild(parsed.body, fragment, doc);
  return fragment;
}

function hiddenWithin(el: Element, root: Element): boolean {
  for (let node: Element | null = el; node && node !== root; node = node.parentElement) {
    if (getComputedStyle(node).display === 'none') return true;
  }
  return false;
}

/** Whether the slot shows a loading placeholder now. */
export function showsPlaceholder(slot: Element): boolean {
  return Array.from(slot.querySelectorAll('[data-route-loading]')).some((el) => !hiddenWithin(el, slot));
}

/** The data-scroll-item values of the page's selected, shown tabs; "-" when none. */
export function tabSignature(slot: Element): string {
  const values = Array.from(slot.querySelectorAll('[role="tab"][aria-selected="true"][data-scroll-item]'))
    .filter((el) => !hiddenWithin(el, slot))
    .map((el) => el.getAttribute('data-scroll-item') ?? '');
  return values.length ? values.join('.') : '-';
}

export { DEFAULT_TAB_SIGNATURE };

const DROPPED_ELEMENTS = 'canvas, iframe, video, audio, object, embed';
// What addresses one element of the page (ids, tour anchors, test hooks) stays with the page, never its picture.
const DROPPED_ATTRIBUTES = ['id', 'data-onboarding-id', 'data-testid', 'autofocus'];

/** The slot's HTML for a snapshot, or null when it must not be taken now. */
export function captureSnapshot(slot: Element): string | null {
  if (showsPlaceholder(slot)) return null;
  if (slot.querySelector('input[type="password" i], [data-no-snapshot]')) return null;
  const copy = slot.ownerDocument.createElement('div');
  slot.childNodes.forEach((child) => copy.appendChild(child.cloneNode(true)));
  copy.querySelectorAll(DROPPED_ELEMENTS).forEach((el) => el.remove());
  for (const name of DROPPED_ATTRIBUTES) {
    copy.querySelectorAll(`[${name}]`).forEach((el) => el.removeAttribute(name));
  }
  return copy.innerHTML;
}
