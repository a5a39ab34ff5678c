import { describe, expect, it } from 'vitest';
import { pageTextsFor } from '@/lib/pageTexts';
import { DEFAULT_RECT, cardPosition, frameAround, tourLayout } from '@/lib/tour-placement';
import { tourSeenKey, tourUserKey } from '@/lib/tour-seen';
import tourTexts from '@/lib/tour-texts';
import {
  GENERAL_TOUR, TASK_TOUR_IDS, definedPageTourIds, offeredPageTours, pageTourIdOf, stepsForMark, tourSteps,
} from '@/lib/tours';

const view = { width: 1280, height: 800 };

describe('frame around the target', () => {
  it.each([
    ['6 px larger on every side', { top: 100, left: 200, width: 50, height: 20 }, { top: 94, left: 194, width: 62, height: 32 }],
    ['kept 8 px off the top, its bottom unmoved', { top: 0, left: 200, width: 50, height: 20 }, { top: 8, left: 194, width: 62, height: 18 }],
    ['kept 8 px off the left, its right edge unmoved', { top: 100, left: 4, width: 50, height: 20 }, { top: 94, left: 8, width: 52, height: 32 }],
    ['a target above the window gives no negative height', { top: -60, left: 20, width: 50, height: 20 }, { top: 8, left: 14, width: 62, height: 0 }],
  ])('%s', (_name, target, frame) => {
    expect(frameAround(target)).toEqual(frame);
  });
});

describe('card position', () => {
  it.each([
    ['16 px under the target, at its left', { top: 100, left: 200, width: 50, height: 20 }, view, { top: 136, left: 200 }],
    ['pulled up to 220 px above the window bottom', { top: 540, left: 200, width: 50, height: 30 }, view, { top: 580, left: 200 }],
    ['pulled left to 320 px from the window right', { top: 100, left: 1200, width: 50, height: 20 }, view, { top: 136, left: 960 }],
    ['never closer than 16 px to the left', { top: 100, left: 2, width: 50, height: 20 }, view, { top: 136, left: 16 }],
    ['a narrow window wins over the left margin', { top: 100, left: 2, width: 50, height: 20 }, { width: 330, height: 800 }, { top: 136, left: 10 }],
  ])('%s', (_name, target, viewport, card) => {
    expect(cardPosition(target, viewport)).toEqual(card);
  });

  // The assistant button's default place at 1280 × 800, and the card's measured size.
  const button = { top: 607, left: 1161, width: 107, height: 40 };
  const size = { width: 304, height: 198 };
  it.each([
    ['above the assistant button at the window\'s bottom right', button, view, { top: 601 - 16 - 198, left: 960 }],
    ['above a wide target near the bottom', { top: 700, left: 200, width: 500, height: 40 }, view, { top: 694 - 16 - 198, left: 200 }],
    ['beside a target too tall to leave room above or under', { top: 100, left: 700, width: 300, height: 650 }, view, { top: 100, left: 694 - 16 - 304 }],
    ['right of a tall target at the left edge', { top: 100, left: 10, width: 200, height: 650 }, view, { top: 100, left: 8 + 208 + 16 }],
  ])('never covers its target: %s', (_name, target, viewport, card) => {
    const at = cardPosition(target, viewport, size);
    expect(at).toEqual(card);
    const frame = frameAround(target);
    const apart =
      at.left >= frame.left + frame.width || frame.left >= at.left + size.width ||
      at.top >= frame.top + frame.height || frame.top >= at.top + size.height;
    expect(apart).toBe(true);
  });

  it('uses the default rectangle as the frame when no element was found', () => {
    expect(tourLayout(null, view)).toEqual({ frame: { top: 120, left: 24, width: 280, height: 64 }, card: { top: 200, left: 24 } });
    expect(DEFAULT_RECT).toEqual({ top: 120, left: 24, width: 280, height: 64 });
  });
});

describe('offered page tours', () => {
  it('follow the panel order and skip routes without a tour', () => {
    expect(offeredPageTours('tr').map((t) => t.id)).toEqual([
      '/kolvu', '/kolvu/urunler', '/kolvu/siparisler', '/kolvu/pos', '/kolvu/qr-menu', '/kolvu/randevular',
      '/kolvu/musteriler', '/kolvu/teslimat-bolgeleri', '/kolvu/servis-takip', '/kolvu/otopark', '/kolvu/kampanyalar',
      '/kolvu/subeler', '/kolvu/mesajlar', '/kolvu/ayarlar', '/kolvu/otel',
    ]);
  });

  it('leave out defined tours the panel list does not name', () => {
    const offered = offeredPageTours('tr').map((t) => t.id);
    expect(definedPageTourIds()).toEqual(expect.arrayContaining(['/kolvu/raporlar', '/kolvu/otel/rezervasyonlar']));
    expect(offered).not.toContain('/kolvu/raporlar');
    expect(pageTourIdOf('raporlar')).toBeNull();
  });

  it('keep a repeated route once, at its first place, and ignore unknown ones', () => {
    const list = ['/kolvu/bilinmeyen', '/kolvu', '/kolvu/taksi', '/kolvu', '/kolvu/hesap-analitik'];
    expect(offeredPageTours('en', list).map((t) => [t.id, t.page, t.title])).toEqual([['/kolvu', 'dashboard', 'Home']]);
  });

  it('name a page tour only for an offered page', () => {
    expect(pageTourIdOf('dashboard')).toBe('/kolvu');
    expect(pageTourIdOf('hesap-analitik')).toBeNull();
    expect(pageTourIdOf('nope')).toBeNull();
  });
});

describe('tour steps', () => {
  it('give the general tour its three steps and their fallbacks', () => {
    expect(tourSteps(GENERAL_TOUR, 'tr').map((s) => [s.id, s.targetId, s.fallbackTargetIds, s.routePath])).toEqual([
      ['business-context', 'business-selector', ['branch-selector', 'nav-dashboard'], undefined],
      ['dashboard', 'nav-dashboard', [], '/kolvu'],
      ['assistant', 'assistant-button', [], undefined],
    ]);
  });

  it('build a page tour from the menu, the content, the page steps and the assistant', () => {
    const steps = tourSteps('/kolvu', 'tr');
    expect(steps[0]).toMatchObject({ targetId: 'nav-dashboard', routePath: '/kolvu', title: 'Ana sayfa', fallbackTargetIds: [] });
    expect(steps[1]).toMatchObject({ targetId: 'page-tour-body', fallbackTargetIds: ['panel-content'], routePath: '/kolvu' });
    for (const step of steps.slice(2, -1)) {
      expect(step.id).toBe(`/kolvu:${step.targetId}`);
      expect(step.fallbackTargetIds).toEqual(['page-tour-body', 'panel-content']);
      expect(step.routePath).toBe('/kolvu');
    }
    expect(steps.at(-1)).toMatchObject({ targetId: 'assistant-button', fallbackTargetIds: [] });
  });

  it('walk the settings tabs with a tab step, a panel step and the tab\'s details', () => {
    const steps = tourSteps('task:settings-tabs', 'en');
    const tabs = steps.filter((s) => s.targetId.startsWith('settings-tab-')).map((s) => s.query?.tab);
    expect(tabs).toEqual(['general', 'hours', 'features', 'payment', 'notifications', 'gallery', 'reviews']);
    const hours = steps.filter((s) => s.query?.tab === 'hours');
    expect(hours.map((s) => [s.targetId, s.fallbackTargetIds, s.routePath])).toEqual([
      ['settings-tab-hours', ['settings-tabs-list', 'page-tour-body'], '/kolvu/ayarlar'],
      ['settings-hours-content', ['settings-panel-hours', 'settings-tab-panel', 'page-tour-body'], '/kolvu/ayarlar'],
    ]);
    expect(hours[0].description).toBe('Switch to the "Opening hours" tab. Opening and closing times for every day.');
    expect(steps.filter((s) => s.query?.tab === 'gallery').map((s) => s.targetId)).toContain('settings-gallery-add');
  });

  it('open the products page on the right tab for the add tours', () => {
    expect(tourSteps('task:product-add', 'tr').map((s) => [s.targetId, s.query?.tab])).toEqual([
      ['products-tab-trigger', 'products'],
      ['products-add-button', 'products'],
      ['product-form-fields', undefined],
    ]);
    expect(tourSteps('task:service-add', 'tr')[0]).toMatchObject({ targetId: 'services-tab-trigger', routePath: '/kolvu/urunler', query: { tab: 'services' } });
  });

  it('have no steps for an unknown tour', () => {
    expect(tourSteps('/kolvu/yok', 'tr')).toEqual([]);
    expect(tourSteps('task:yok', 'tr')).toEqual([]);
  });

  it('have a title and a text in every language for every step of every tour', () => {
    const tours = [GENERAL_TOUR, ...definedPageTourIds(), ...TASK_TOUR_IDS.map((id) => `task:${id}`)];
    for (const language of ['tr', 'en', 'az'] as const) {
      for (const tour of tours) {
        for (const step of tourSteps(tour, language)) {
          expect(step.title, `${language} ${step.id} title`).not.toBe('');
          expect(step.description, `${language} ${step.id} text`).not.toBe('');
          expect([step.targetId, ...step.fallbackTargetIds].some(Boolean), `${step.id} target`).toBe(true);
        }
      }
    }
  });

  it('have the same placeholders in every language', () => {
    const tr = pageTextsFor(tourTexts, 'tr') as Record<string, string>;
    const holes = (s: string) => (s.match(/\{[^{}]+\}/g) ?? []).sort();
    for (const language of ['en', 'az'] as const) {
      const other = pageTextsFor(tourTexts, language) as Record<string, string>;
      for (const key of Object.keys(tr)) expect(holes(other[key]), `${language}.${key}`).toEqual(holes(tr[key]));
    }
  });
});

describe('steps for a mark', () => {
  it('list the steps aiming at it before those falling back to it', () => {
    const steps = stepsForMark('nav-dashboard', 'tr');
    expect(steps[0].targetId).toBe('nav-dashboard');
    const firstFallback = steps.findIndex((s) => s.targetId !== 'nav-dashboard');
    expect(steps[firstFallback]).toMatchObject({ id: 'business-context' });
    expect(steps.slice(firstFallback).every((s) => s.fallbackTargetIds.includes('nav-dashboard'))).toBe(true);
  });

  it.each([
    ['panel-content', 'Sayfa içeriği'],
    ['page-tour-body', 'Sayfa içeriği'],
  ])('explain the bare content area %s as page content, not as one page', (mark, title) => {
    expect(stepsForMark(mark, 'tr')[0].title).toBe(title);
  });

  it('show the reports tour\'s menu step on the content area, having no sidebar entry', () => {
    expect(tourSteps('/kolvu/raporlar', 'tr')[0]).toMatchObject({ targetId: '', fallbackTargetIds: ['panel-content'] });
  });

  it('find nothing for an unmarked element', () => {
    expect(stepsForMark('no-such-mark', 'tr')).toEqual([]);
  });
});

describe('seen key', () => {
  it.each([
    ['the user id', { id: 7, email: 'a@b.c' }, '7'],
    ['the e-mail without an id', { id: '', email: 'a@b.c' }, 'a@b.c'],
    ['anonymous without either', null, 'anonymous'],
  ])('uses %s', (_name, user, key) => {
    expect(tourUserKey(user as never)).toBe(key);
  });

  it('joins user and business', () => {
    expect(tourSeenKey({ id: 'u1' }, 'b1')).toBe('kolvu_onboarding_seen:u1:b1');
  });
});
