// What the tour provider offers to the rest of the panel. Small on purpose:
// it is part of the first load; the card and the tours load on demand.
import { createContext, useContext } from 'react';

export interface TourApi {
  open: boolean;
  /** "general", a page tour's route, or "task:" and a task id. */
  activeTour: string;
  stepIndex: number;
  startGeneralTour(): void;
  /** A page tour by its route; the general tour when that tour is not offered. */
  startPageTour(id: string): void;
  startTaskTour(id: string): void;
  /** Marks the general tour seen and hides the card. */
  closeTour(): void;
  /** Marks it seen, hides the card and goes back to the general tour's first step. */
  completeTour(): void;
  /** At the last step it completes the tour. */
  nextStep(): void;
  previousStep(): void;
}

const idle = () => {};

export const TourContext = createContext<TourApi>({
  open: false,
  activeTour: 'general',
  stepIndex: 0,
  startGeneralTour: idle,
  startPageTour: idle,
  startTaskTour: idle,
  closeTour: idle,
  completeTour: idle,
  nextStep: idle,
  previousStep: idle,
});

export function useTour(): TourApi {
  return useContext(TourContext);
}
