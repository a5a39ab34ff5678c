// @vitest-environment jsdom
import { act } from 'react';
import { describe, expect, it } from 'vitest';
import { useBuiltForm } from '@/components/kit/useBuiltForm';
import { rootPerTest } from './support/rootPerTest';

interface Form {
  name: string;
  date: string;
}

const view = rootPerTest();
let form: ReturnType<typeof useBuiltForm<Form, 'name'>>;

function Probe({ open, day }: { open: boolean; day: string }) {
  form = useBuiltForm<Form, 'name'>({
    open,
    fresh: () => ({ name: '', date: day }),
    build: (f) => (f.name ? { body: { ...f } } : { missing: 'name' }),
    missingText: () => 'Ad girin.',
    send: async () => true,
    onSent: () => {},
  });
  return null;
}

describe('a built form', () => {
  it('changes from what it is now with update, keeping what was typed, and starts fresh when opened again', () => {
    act(() => view.root.render(<Probe open day="2026-03-01" />));
    act(() => form.set('name', 'Hakan Yurt'));
    // A default that moves on while the form is open: only the date.
    act(() => form.update((f) => (f.date === '2026-03-01' ? { ...f, date: '2026-03-02' } : f)));
    expect(form.form).toEqual({ name: 'Hakan Yurt', date: '2026-03-02' });

    act(() => view.root.render(<Probe open={false} day="2026-03-02" />));
    act(() => view.root.render(<Probe open day="2026-03-02" />));
    expect(form.form).toEqual({ name: '', date: '2026-03-02' });
  });
});
