// Names the service sends, read through each answer's schema: a name of the
// wrong shape fails the read (or raises no alert), never becomes "" or
// "[object Object]" on a page.
import * as v from 'valibot';
import { describe, expect, it } from 'vitest';
import { BoundariesAnswer, ZoneBusinessAnswer } from '@/features/delivery-zones/answer';
import { ManagerBranchesAnswer, ManagersAnswer } from '@/features/employees/managersAnswer';
import { PackageBranchesAnswer, PackageStaffAnswer } from '@/features/products/packagesAnswer';
import { CatalogReviewsAnswer } from '@/features/settings/catalogReviews';
import { planChatAlert, planEventAlert } from '@/lib/alerts';
import { BookingsAnswer, JobCategoriesAnswer, PackagesAnswer } from '@/lib/packages';
import { ProductsBusinessAnswer, SharedCatalogueAnswer } from '@/lib/products';

const perLanguage = { tr: 'Kahve', en: 'Coffee', az: 'Qəhvə' };

// Each reader with an answer holding one name; `draws` is what it reads of a name kept per language.
const readers: [string, v.GenericSchema<unknown, unknown>, (name: unknown) => unknown][] = [
  ['a product', ProductsBusinessAnswer, (name) => ({ businesses: [{ id: 'b1', products: [{ id: 'p1', name }] }] })],
  ['a variant', ProductsBusinessAnswer, (name) => ({ businesses: [{ id: 'b1', services: [{ id: 's1', variants: [{ name, price: 10 }] }] }] })],
  ['a branch of the catalogue', ProductsBusinessAnswer, (name) => ({ businesses: [{ id: 'b1', branches: [{ id: 'br1', name }] }] })],
  ['a branch\'s own service', ProductsBusinessAnswer, (name) => ({ businesses: [{ id: 'b1', branchServices: [{ branchId: 'br1', services: [{ id: 's1', name }] }] }] })],
  ['a shared catalogue entry', SharedCatalogueAnswer, (name) => ({ defaultProducts: [{ id: 'o1', name }] })],
  ['a package title', PackagesAnswer, (name) => ({ packages: [{ id: 'k1', title: name }] })],
  ['a package category name', PackagesAnswer, (name) => ({ packages: [{ id: 'k1', categoryName: name }] })],
  ['a requested package', BookingsAnswer, (name) => ({ bookings: [{ id: 'q1', packageSnapshot: { title: name } }] })],
  ['a job category', JobCategoriesAnswer, (name) => ({ categories: [{ id: 'c1', name }] })],
  ['a package staff member', PackageStaffAnswer, (name) => ({ staff: [{ id: 's1', name }] })],
  ['a package branch', PackageBranchesAnswer, (name) => ({ businesses: [{ id: 'b1', branches: [{ id: 'br1', name }] }] })],
  ['a reviewed item', CatalogReviewsAnswer, (name) => ({ reviews: [{ id: 'r1', targetName: name }] })],
  ['a review choice', CatalogReviewsAnswer, (name) => ({ targets: [{ targetType: 'product', targetId: 'p1', targetName: name }] })],
  ['a branch manager', ManagersAnswer, (name) => ({ managers: [{ branchId: 'br1', userId: 'u1', name }] })],
  ['a managed branch', ManagerBranchesAnswer, (name) => ({ branches: [{ id: 'br1', name }] })],
  ['a delivery branch', ZoneBusinessAnswer, (name) => ({ businesses: [{ id: 'b1', branches: [{ id: 'br1', name }] }] })],
];

const wrongNames: [string, unknown][] = [
  ['a list', ['Kahve']],
  ['an object without any language', { label: 'Kahve' }],
  ['a language that is no text', { tr: 5 }],
  ['a switch', true],
];

describe('names in answers', () => {
  it.each(readers)('%s kept per language is read as it is', (_n, schema, answer) => {
    expect(JSON.stringify(v.parse(schema, answer(perLanguage)))).toContain(JSON.stringify(perLanguage));
  });

  describe.each(readers)('%s', (_n, schema, answer) => {
    it.each(wrongNames)('fails the read on %s', (_w, name) => {
      expect(v.safeParse(schema, answer(name)).success).toBe(false);
    });
  });

  // Place names make the neighbourhoods' ids: a single text, never one per language.
  it.each([...wrongNames, ['a name per language', perLanguage] as [string, unknown]])('fails the boundaries read on a district name that is %s', (_w, name) => {
    expect(v.safeParse(BoundariesAnswer, { districts: { features: [{ properties: { name } }] } }).success).toBe(false);
  });
});

describe('names in the payloads of alerts', () => {
  const chat = { userId: '7', messagesShown: false, focused: false, hidden: true, language: 'en' };

  it('draws a title and a sender kept per language in the page language', () => {
    expect(planEventAlert('notification', { silent: false, title: perLanguage, body: 'x' }, false, 'en').notification?.title).toBe('Coffee');
    expect(planChatAlert({ message: { senderId: 3, senderName: perLanguage, text: 'Selam' }, conversationId: 'c1' }, chat)?.notification?.title).toBe('Coffee');
  });

  it.each(wrongNames)('raises no alert for a name that is %s', (_w, name) => {
    const warned = console.warn;
    console.warn = () => {};
    try {
      expect(planEventAlert('notification', { silent: false, title: name }, false, 'tr').notification).toBeNull();
      expect(planChatAlert({ message: { senderId: 3, senderName: name, text: 'Selam' } }, chat)).toBeNull();
    } finally {
      console.warn = warned;
    }
  });
});
