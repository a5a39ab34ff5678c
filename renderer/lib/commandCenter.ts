// Which of the two keyboard dialogs is open: the command palette or the list
// of shortcuts. Opening one closes the other.
import { create } from 'zustand';

interface CommandCenterState {
  paletteOpen: boolean;
  helpOpen: boolean;
}

export const useCommandCenter = create<CommandCenterState>(() => ({ paletteOpen: false, helpOpen: false }));

export function openPalette(): void {
  useCommandCenter.setState({ paletteOpen: true, helpOpen: false });
}

export function closePalette(): void {
  useCommandCenter.setState({ paletteOpen: false });
}

export function togglePalette(): void {
  useCommandCenter.setState((s) => ({ paletteOpen: !s.paletteOpen, helpOpen: false }));
}

export function openHelp(): void {
  useCommandCenter.setState({ helpOpen: true, paletteOpen: false });
}

export function closeHelp(): void {
  useCommandCenter.setState({ helpOpen: false });
}

export function toggleHelp(): void {
  useCommandCenter.setState((s) => ({ helpOpen: !s.helpOpen, paletteOpen: false }));
}
