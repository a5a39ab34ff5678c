// A page that follows the branch chosen in the sidebar stays open when the
// branch changes (several pages pick the branch themselves), so what it holds
// for one branch starts anew here: typed values, chosen items, open dialogs.
import { Fragment, type ReactNode } from 'react';
import { useStore } from '@/lib/store';

export function BranchScope({ children }: { children: ReactNode }) {
  const branchId = useStore((s) => s.selectedBranchId);
  return <Fragment key={branchId ?? ''}>{children}</Fragment>;
}
