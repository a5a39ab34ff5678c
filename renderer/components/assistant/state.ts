// The assistant's state, shared by its button, its sheet and its inspect
// mode, which load apart from each other, and the round trip of a question.
import { create } from 'zustand';
import {
  createMessage,
  failureText,
  replyOf,
  type AssistantAction,
  type AssistantMessage,
  type AssistantRole,
} from '@/lib/assistant';

interface AssistantState {
  sheetOpen: boolean;
  inspecting: boolean;
  waiting: boolean;
  messages: AssistantMessage[];
  /** Changes when the conversation is dropped, so a late answer is dropped too. */
  conversation: number;
}

export const useAssistant = create<AssistantState>(() => ({
  sheetOpen: false,
  inspecting: false,
  waiting: false,
  messages: [],
  conversation: 0,
}));

/** Signing out (or leaving the business) ends the conversation: the next user never sees it. */
export function resetAssistant(): void {
  useAssistant.setState((s) => ({
    sheetOpen: false,
    inspecting: false,
    waiting: false,
    messages: [],
    conversation: s.conversation + 1,
  }));
}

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

export interface AskTexts {
  defaultReply: string;
  answerFailed: string;
  unavailable: string;
}

export interface AskBody {
  message: string;
  businessId: string;
  branchId: string | null;
  locale: string;
}

/** The service's answer; null when the user left the question's business or branch before it came. */
type Post = (path: string, body: AskBody) => Promise<{ data: unknown } | null>;

/** The failed request's HTTP status and the service's error text, if any. */
export type ReadFailure = (error: unknown) => { status: number | undefined; error: unknown };

/**
 * Sends a question to the service and appends its answer, or the failure's
 * text, as the assistant's message. Waiting while it runs. An answer for a
 * business or branch the user has left is dropped.
 */
export async function askService(body: AskBody, texts: AskTexts, post: Post, readFailure: ReadFailure): Promise<void> {
  const conversation = useAssistant.getState().conversation;
  const current = () => useAssistant.getState().conversation === conversation;
  useAssistant.setState({ waiting: true });
  try {
    const answer = await post('/api/vendor/assistant', body);
    if (!current() || answer === null) return;
    const reply = replyOf(answer.data, texts.defaultReply, body.locale);
    appendMessage('assistant', reply.text, reply.actions);
  } catch (error) {
    if (!current()) return;
    const failure = readFailure(error);
    appendMessage('assistant', failureText(failure.status, failure.error, texts));
  } finally {
    if (current()) useAssistant.setState({ waiting: false });
  }
}
