// @vitest-environment jsdom
import { act } from 'react';
import { beforeEach, describe, expect, it } from 'vitest';
import { useBuiltForm } from '@/components/kit/useBuiltForm';
import { useStore } from '@/lib/store';
import { rootPerTest } from './support/rootPerTest';

interface Form {
  name: string;
  date: string;
}

const view = rootPerTest();
let form: ReturnType<typeof useBuiltForm<Form, 'name'>>;
let answer: boolean;
let sentBodies: Record<string, unknown>[];

function Probe({ open, day }: { open: boolean; day: string }) {
  form = useBuiltForm<Form, 'name'>({
    open,
    edit: { page: 'otopark', record: 'deneme' },
    fresh: () => ({ name: '', date: day }),
    build: (f) => (f.name ? { body: { ...f } } : { missing: 'name' }),
    missingText: () => 'Ad girin.',
    send: async (body) => {
      sentBodies.push(body);
      return answer;
    },
    onSent: () => {},
  });
  return null;
}

beforeEach(() => {
  useStore.setState({ businessId: 'b2', selectedBranchId: 'br3', edits: {} });
  answer = true;
  sentBodies = [];
});

describe('a built form', () => {
  it('changes from what it is now with update, keeping what was typed, and keeps it for the next opening until given up', () => {
    act(() => view.root.render(<Probe open day="2026-03-01" />));
    act(() => form.set('name', 'Hakan Yurt'));
    // A default that moves on while the form is open: only the date.
    act(() => form.update((f) => (f.date === '2026-03-01' ? { ...f, date: '2026-03-02' } : f)));
    expect(form.form).toEqual({ name: 'Hakan Yurt', date: '2026-03-02' });

    // Closed with its page (the user went elsewhere): the values wait.
    act(() => view.root.render(<Probe open={false} day="2026-03-02" />));
    act(() => view.root.render(<Probe open day="2026-03-02" />));
    expect(form.form).toEqual({ name: 'Hakan Yurt', date: '2026-03-02' });

    // "İptal": given up for good.
    act(() => form.edit.drop());
    expect(form.form).toEqual({ name: '', date: '2026-03-02' });
  });

  it('clears what it sent only once the save is stored', async () => {
    act(() => view.root.render(<Probe open day="2026-03-01" />));
    act(() => form.set('name', 'Hakan Yurt'));
    answer = false;
    await act(() => form.submit());
    expect(sentBodies).toEqual([{ name: 'Hakan Yurt', date: '2026-03-01' }]);
    expect(form.form.name).toBe('Hakan Yurt');
    answer = true;
    await act(() => form.submit());
    act(() => view.root.render(<Probe open={false} day="2026-03-01" />));
    act(() => view.root.render(<Probe open day="2026-03-01" />));
    expect(form.form.name).toBe('');
  });
});
