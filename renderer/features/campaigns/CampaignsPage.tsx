// The campaigns page: the discount campaigns of the business or of the
// selected branch; owners and business administrators create, edit,
// switch and delete them.
import { Megaphone, Plus } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { BranchScope } from '@/components/kit/BranchScope';
import { ActionButton } from '@/components/kit/Button';
import { confirmDialog } from '@/components/kit/confirmDialog';
import { FrameState, LoadError, PageBody } from '@/components/kit/PageFrame';
import { apiClient, apiErrorMessage, loadErrorText, useApiUnchecked } from '@/lib/api';
import { businessBranches, findBusiness, idText } from '@/lib/business';
import {
  campaignBody,
  campaignCategoryGroups,
  campaignListOf,
  canEditCampaigns,
  defaultCampaignForm,
  formFromCampaign,
  type Campaign,
  type CampaignForm,
} from '@/features/campaigns/campaigns';
import { usePageTexts } from '@/lib/pageTexts';
import { businessListOf } from '@/lib/panel';
import { useStore } from '@/lib/store';
import CampaignCard from './CampaignCard';
import CampaignFormDialog from './CampaignFormDialog';
import { campaignTexts } from './texts';

export const NOTICE_MS = 3_500;

function CampaignsBody() {
  const { p, t } = usePageTexts(campaignTexts);
  const businessId = useStore((s) => s.businessId);
  const branchId = useStore((s) => s.selectedBranchId);
  const [editing, setEditing] = useState<{ campaign: Campaign | null; form: CampaignForm } | null>(null);
  const [busyId, setBusyId] = useState<string | null>(null);
  const [notice, setNotice] = useState<{ text: string; error: boolean } | null>(null);
  const noticeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const businesses = useApiUnchecked<unknown>('/api/vendor/businesses');
  const business = findBusiness(businessListOf(businesses.data), businessId);
  const canEdit = canEditCampaigns(business?.userRole);
  const branch = branchId ? businessBranches(business).find((b) => idText(b.id) === branchId) ?? null : null;

  const key = businessId
    ? `/api/vendor/campaigns?businessId=${encodeURIComponent(businessId)}${branchId ? `&branchId=${encodeURIComponent(branchId)}` : ''}`
    : null;
  const read = useApiUnchecked<unknown>(key);
  const { campaigns, products, services } = campaignListOf(read.data);

  useEffect(() => () => {
    if (noticeTimer.current) clearTimeout(noticeTimer.current);
  }, []);

  const tell = (text: string, error = false) => {
    setNotice({ text, error });
    if (noticeTimer.current) clearTimeout(noticeTimer.current);
    noticeTimer.current = setTimeout(() => setNotice(null), NOTICE_MS);
  };

  const openNew = () => setEditing({ campaign: null, form: defaultCampaignForm(campaignCategoryGroups('all', products, services)) });
  const openEdit = (c: Campaign) =>
    setEditing({ campaign: c, form: formFromCampaign(c, (scope) => campaignCategoryGroups(scope, products, services)) });

  const save = async (form: CampaignForm): Promise<string | null> => {
    if (!businessId || !editing) return p.failed;
    const body = campaignBody(form, businessId, branchId);
    try {
      if (editing.campaign) {
        await apiClient.put(`/api/vendor/campaigns?id=${encodeURIComponent(editing.campaign.campaignId)}`, body);
      } else {
        await apiClient.post('/api/vendor/campaigns', body);
      }
    } catch (error) {
      return apiErrorMessage(error, p.failed);
    }
    tell(editing.campaign ? p.updated : p.created);
    setEditing(null);
    void read.mutate();
    return null;
  };

  const toggle = async (c: Campaign) => {
    setBusyId(c.campaignId);
    try {
      await apiClient.put(`/api/vendor/campaigns?id=${encodeURIComponent(c.campaignId)}`, { isActive: !c.isActive });
      void read.mutate();
    } catch {
      tell(p.toggleFailed, true);
    } finally {
      setBusyId(null);
    }
  };

  const remove = async (c: Campaign) => {
    const yes = await confirmDialog({
      title: p.deleteTitle,
      description: `"${c.name ?? ''}" ${p.deleteQuestion}`,
      confirmText: p.remove,
      cancelText: p.cancel,
      destructive: true,
    });
    if (!yes) return;
    setBusyId(c.campaignId);
    try {
      await apiClient.delete(`/api/vendor/campaigns?id=${encodeURIComponent(c.campaignId)}`);
      tell(p.deleted);
      void read.mutate();
    } catch {
      tell(p.deleteFailed, true);
    } finally {
      setBusyId(null);
    }
  };

  const now = new Date();
  return (
    <PageBody testId="campaigns-page">
      <div className="flex flex-wrap items-start justify-between gap-3" data-onboarding-id="campaigns-header">
        <div>
          <h1 className="text-xl font-semibold">{p.title}</h1>
          <p className="text-sm text-muted-foreground">{p.subtitle}</p>
        </div>
        {businessId && canEdit && (
          <ActionButton variant="primary" icon={Plus} onClick={openNew}>
            {p.newCampaign}
          </ActionButton>
        )}
      </div>
      {branch && (
        <p className="rounded-md border border-border bg-muted/60 px-3 py-2 text-sm dark:bg-white/5" data-testid="branch-note">
          <span className="font-medium">{branch.name ?? branchId}</span> {p.branchNote}
        </p>
      )}
      {businessId && !business && businesses.error && (
        <div data-testid="business-read-error">
          <LoadError text={loadErrorText(businesses.error, t.common.connectionLost, p.failed)} onRetry={() => void businesses.mutate()} />
        </div>
      )}
      {businessId && business && !canEdit && (
        <p className="rounded-md border border-amber-300 bg-amber-50 px-3 py-2 text-sm text-amber-800 dark:border-amber-800 dark:bg-amber-950 dark:text-amber-300" data-testid="no-permission">
          {p.noPermission}
        </p>
      )}
      {notice && (
        <p role="status" className={`text-sm font-medium ${notice.error ? 'text-destructive' : 'text-emerald-700 dark:text-emerald-400'}`} data-testid="campaign-notice">
          {notice.text}
        </p>
      )}
      <FrameState noBusinessText={businessId ? null : t.dashboard.selectBusiness} loading={read.data === undefined && !read.error} loadingText={p.loading}>
        {read.data === undefined && read.error ? (
          <LoadError text={loadErrorText(read.error, t.common.connectionLost, p.loadFailed)} onRetry={() => void read.mutate()} />
        ) : campaigns.length === 0 ? (
          <div className="flex flex-col items-center gap-2 py-12 text-center" data-testid="empty-state">
            <Megaphone className="h-8 w-8 text-muted-foreground" aria-hidden />
            <p className="font-medium">{p.emptyTitle}</p>
            <p className="text-sm text-muted-foreground">{p.emptyHint}</p>
            {canEdit && (
              <ActionButton variant="primary" icon={Plus} onClick={openNew}>
                {p.createFirst}
              </ActionButton>
            )}
          </div>
        ) : (
          <ul className="grid gap-3 lg:grid-cols-2" data-testid="campaign-list" data-onboarding-id="campaigns-list">
            {campaigns.map((c) => (
              <CampaignCard
                key={c.campaignId}
                campaign={c}
                canEdit={canEdit}
                busy={busyId === c.campaignId}
                now={now}
                onToggle={() => void toggle(c)}
                onEdit={() => openEdit(c)}
                onDelete={() => void remove(c)}
              />
            ))}
          </ul>
        )}
      </FrameState>
      <CampaignFormDialog
        initial={editing?.form ?? null}
        editing={editing?.campaign != null}
        products={products}
        services={services}
        onClose={() => setEditing(null)}
        onSubmit={save}
      />
    </PageBody>
  );
}

/** A campaign form belongs to the branch it was opened under: it is saved with that branch. */
export default function CampaignsPage() {
  return (
    <BranchScope>
      <CampaignsBody />
    </BranchScope>
  );
}
