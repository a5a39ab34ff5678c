// @vitest-environment jsdom
import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import TourProvider, { AUTO_START_MS } from '@/components/tours/TourProvider';
import { useStore } from '@/lib/store';
import { useTour, type TourApi } from '@/lib/tour-context';
import { rootPerTest } from './support/rootPerTest';

const SEEN = 'kolvu_onboarding_seen:u1:b1';
let tour: TourApi;

function Probe() {
  tour = useTour();
  return null;
}

/** Lets the tours module load and the state settle. */
const settle = () => act(async () => {
  await vi.dynamicImportSettled();
  await Promise.resolve();
});

beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  useStore.setState({ user: { id: 'u1' }, businessId: 'b1', activePage: 'dashboard' });
});

afterEach(() => {
  vi.useRealTimers();
});

const view = rootPerTest();

const mount = () => act(() => view.root.render(<TourProvider><Probe /></TourProvider>));

describe('auto start of the general tour', () => {
  it('opens it after the delay for a user and business that have not seen it', async () => {
    mount();
    await act(async () => vi.advanceTimersByTime(AUTO_START_MS - 50));
    await settle();
    expect(tour.open).toBe(false);
    await act(async () => vi.advanceTimersByTime(60));
    await settle();
    expect([tour.open, tour.activeTour, tour.stepIndex]).toEqual([true, 'general', 0]);
  });

  it('stays closed once the key is stored', async () => {
    localStorage.setItem(SEEN, '1');
    mount();
    await act(async () => vi.advanceTimersByTime(AUTO_START_MS * 2));
    await settle();
    expect(tour.open).toBe(false);
  });

  it('waits for a business and starts once per key', async () => {
    useStore.setState({ businessId: null });
    mount();
    await act(async () => vi.advanceTimersByTime(AUTO_START_MS * 2));
    expect(tour.open).toBe(false);
    act(() => useStore.setState({ businessId: 'b1' }));
    await act(async () => vi.advanceTimersByTime(AUTO_START_MS));
    await settle();
    expect(tour.open).toBe(true);
    act(() => tour.completeTour());
    localStorage.clear(); // even unstored, the same key does not open it again
    act(() => useStore.setState({ businessId: 'b2' }));
    act(() => useStore.setState({ businessId: 'b1' }));
    await act(async () => vi.advanceTimersByTime(AUTO_START_MS * 2));
    await settle();
    expect(tour.open).toBe(false);
  });
});

describe('tour controls', () => {
  beforeEach(() => localStorage.setItem('kolvu_onboarding_seen:u1:b1', '1'));

  it('starts the general tour for a page tour that is not offered', async () => {
    mount();
    act(() => tour.startPageTour('/kolvu/hesap-analitik'));
    await settle();
    expect([tour.open, tour.activeTour]).toEqual([true, 'general']);
    act(() => tour.startPageTour('/kolvu'));
    await settle();
    expect([tour.open, tour.activeTour]).toEqual([true, '/kolvu']);
  });

  it('starts a known task tour and ignores an unknown one', async () => {
    mount();
    act(() => tour.startTaskTour('nope'));
    await settle();
    expect(tour.open).toBe(false);
    act(() => tour.startTaskTour('settings-tabs'));
    await settle();
    expect([tour.open, tour.activeTour]).toEqual([true, 'task:settings-tabs']);
  });

  it('steps back no further than the first step and completes after the last', async () => {
    localStorage.clear();
    mount();
    act(() => tour.startGeneralTour());
    await settle();
    act(() => tour.previousStep());
    expect(tour.stepIndex).toBe(0);
    act(() => tour.nextStep());
    act(() => tour.nextStep());
    expect([tour.open, tour.stepIndex]).toEqual([true, 2]);
    act(() => tour.nextStep());
    expect([tour.open, tour.activeTour, tour.stepIndex]).toEqual([false, 'general', 0]);
    expect(localStorage.getItem(SEEN)).toBe('1');
  });

  it('closing stores the seen key and keeps the place; completing resets to the general tour', async () => {
    localStorage.clear();
    mount();
    act(() => tour.startPageTour('/kolvu'));
    await settle();
    act(() => tour.nextStep());
    act(() => tour.closeTour());
    expect([tour.open, tour.activeTour, tour.stepIndex]).toEqual([false, '/kolvu', 1]);
    expect(localStorage.getItem(SEEN)).toBe('1');
    act(() => tour.completeTour());
    expect([tour.open, tour.activeTour, tour.stepIndex]).toEqual([false, 'general', 0]);
  });
});
