// @vitest-environment jsdom
// The assistant's conversation belongs to one signed-in user and business.
import { act } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import AssistantMount from '@/components/assistant/AssistantMount';
import { appendMessage, startInspect, useAssistant } from '@/components/assistant/state';
import { useStore } from '@/lib/store';
import { rootPerTest } from './support/rootPerTest';

const view = rootPerTest();

const settle = () =>
  act(async () => {
    await vi.dynamicImportSettled();
    await Promise.resolve();
  });

beforeEach(() => {
  useStore.setState({ user: { id: 'u1', email: 'a@b.c', name: 'A', role: 'vendor' }, isAuthenticated: true, businessId: 'b1' });
});

describe('assistant mount', () => {
  it.each([
    ['signing out', () => useStore.getState().logout()],
    ['leaving every business', () => useStore.setState({ businessId: null })],
  ])('drops the conversation on %s, so the next user never sees it', async (_name, leave) => {
    act(() => view.root.render(<AssistantMount />));
    await settle();
    expect(view.host.querySelector('[data-testid="assistant-button"]')).not.toBeNull();
    const conversation = useAssistant.getState().conversation;
    act(() => {
      appendMessage('user', 'Bekleyen siparişleri göster.');
      appendMessage('assistant', 'Şu an 3 bekleyen siparişiniz var.');
      startInspect();
    });
    act(() => leave());
    await settle();
    expect(view.host.querySelector('[data-testid="assistant-button"]')).toBeNull();
    const after = useAssistant.getState();
    expect([after.messages, after.inspecting, after.sheetOpen, after.waiting]).toEqual([[], false, false, false]);
    expect(after.conversation).toBe(conversation + 1);
  });
});
