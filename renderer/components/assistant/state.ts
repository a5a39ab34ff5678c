// The assistant's state, shared by its button, its sheet and its inspect
// mode, which load apart from each other.
import { create } from 'zustand';
import { createMessage, type AssistantAction, type AssistantRole, type AssistantMessage } from '@/lib/assistant';

interface AssistantState {
  sheetOpen: boolean;
  inspecting: boolean;
  waiting: boolean;
  messages: AssistantMessage[];
}

export const useAssistant = create<AssistantState>(() => ({
  sheetOpen: false,
  inspecting: false,
  waiting: false,
  messages: [],
}));

export function openSheet(): void {
  useAssistant.setState({ sheetOpen: true, inspecting: false });
}

export function closeSheet(): void {
  useAssistant.setState({ sheetOpen: false });
}

export function startInspect(): void {
  useAssistant.setState({ sheetOpen: false, inspecting: true });
}

export function stopInspect(): void {
  useAssistant.setState({ inspecting: false });
}

export function appendMessage(role: AssistantRole, text: string, actions: AssistantAction[] = []): void {
  useAssistant.setState((s) => ({ messages: [...s.messages, createMessage(role, text, actions)] }));
}
