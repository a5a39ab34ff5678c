// The campaigns page: the discount campaigns of the business or of the
// selected branch; owners and business administrators create, edit,
// switch and delete them.
import { Megaphone } from '@/lib/frameIcons';
import { Plus } from '@/lib/pageIcons';
import { useEffect, useRef, useState } from 'react';
import { BranchScope } from '@/components/kit/BranchScope';
import { ActionButton } from '@/components/kit/Button';
import { confirmDialog } from '@/components/kit/confirmDialog';
import { FrameState, LoadError, PageBody } from '@/components/kit/PageFrame';
import { ReadState } from '@/components/kit/ReadGate';
import type { EditKey } from '@/components/kit/editStore';
import { useWrite, type SaveAnswer } from '@/components/kit/useWrite';
import { apiErrorMessage, dataOf, loadErrorText, useApi } from '@/lib/api';
import { businessBranches, findBusiness, idText } from '@/lib/business';
import {
  campaignBody,
  campaignCategoryGroups,
  campaignLevel,
  canEditCampaigns,
  defaultCampaignForm,
  editedCampaignBody,
  formFromCampaign,
  type CampaignForm,
  type CampaignScope,
} from '@/features/campaigns/campaigns';
import { CampaignListAnswer, type Campaign, type CatalogItem } from '@/features/campaigns/answer';
import { parseAnswer } from '@/lib/schemas';
import { ListEntryGone } from '@/lib/listWrite';
import { usePageTexts } from '@/lib/pageTexts';
import { businessListOf } from '@/lib/panel';
import { localName } from '@/lib/serviceText';
import { useStore } from '@/lib/store';
import CampaignCard from './CampaignCard';
import CampaignFormDialog from './CampaignFormDialog';
import { campaignTexts } from './texts';

/** A campaign's form is kept at the campaign's own level; a new one's is the branch's it is created under. */
const campaignEditKey = (campaign: Campaign | null, branchId: string | null): EditKey => ({
  page: 'kampanyalar',
  record: campaign ? `kampanya:${campaign.campaignId}` : 'yeni-kampanya',
  level: campaign && campaignLevel(campaign, branchId) === 'business' ? 'business' : 'branch',
});

export const NOTICE_MS = 3_500;
// The row of a campaign not yet created.
const NEW_ROW = 'new';

function CampaignsBody() {
  const { p, t, language } = usePageTexts(campaignTexts);
  const businessId = useStore((s) => s.businessId);
  const branchId = useStore((s) => s.selectedBranchId);
  // The form with the catalogue it was opened from: a later failed read does not empty its item choice.
  const [editing, setEditing] = useState<{ campaign: Campaign | null; form: CampaignForm; products: CatalogItem[]; services: CatalogItem[] } | null>(null);
  const [notice, setNotice] = useState<{ text: string; error: boolean } | null>(null);
  const noticeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const businesses = useApi<unknown>('/api/vendor/businesses');
  const business = findBusiness(businessListOf(dataOf(businesses)), businessId);
  const canEdit = canEditCampaigns(business?.userRole);
  const branch = branchId ? businessBranches(business).find((b) => idText(b.id) === branchId) ?? null : null;

  const key = businessId
    ? `/api/vendor/campaigns?businessId=${encodeURIComponent(businessId)}${branchId ? `&branchId=${encodeURIComponent(branchId)}` : ''}`
    : null;
  const read = useApi(key, { schema: CampaignListAnswer });
  const loaded = read.status === 'ok' ? read.data : null;
  // Forms and switches stand on the campaign list read and on the user's role in the business.
  const write = useWrite({ needs: [read, businesses] });

  useEffect(() => () => {
    if (noticeTimer.current) clearTimeout(noticeTimer.current);
  }, []);

  const tell = (text: string, error = false) => {
    setNotice({ text, error });
    if (noticeTimer.current) clearTimeout(noticeTimer.current);
    noticeTimer.current = setTimeout(() => setNotice(null), NOTICE_MS);
  };

  const open = (campaign: Campaign | null) => {
    if (!loaded) return;
    const { products, services } = loaded;
    const groupsFor = (scope: CampaignScope) => campaignCategoryGroups(scope, products, services);
    const form = campaign ? formFromCampaign(campaign, groupsFor) : defaultCampaignForm(groupsFor('all'));
    setEditing({ campaign, form, products, services });
  };
  const openNew = () => open(null);
  const openEdit = (c: Campaign) => open(c);

  const save = async (form: CampaignForm, fail: (text: string) => void): Promise<SaveAnswer> => {
    if (!editing || key === null) return false;
    const { campaign, form: opened } = editing;
    return write
      .run({
        row: campaign ? campaign.campaignId : NEW_ROW,
        // A new campaign is of the branch it is created under.
        level: campaign ? campaignLevel(campaign, branchId) : undefined,
        work: async (kit) => {
          const business = kit.scope.businessId ?? '';
          if (!campaign) return kit.send('post', '/api/vendor/campaigns', campaignBody(form, business, kit.scope.branchId));
          // Only the user's own changes go over the campaign as it is stored now.
          const stored = parseAnswer(CampaignListAnswer, await kit.fresh(key)).campaigns.find((c) => c.campaignId === campaign.campaignId);
          if (!stored) throw new ListEntryGone();
          const body = editedCampaignBody(stored, campaign, opened, form, business, kit.scope.branchId);
          return kit.send('put', `/api/vendor/campaigns?id=${encodeURIComponent(campaign.campaignId)}`, body);
        },
        done: () => {
          tell(campaign ? p.updated : p.created);
          setEditing(null);
          void read.mutate();
        },
        failed: (error) => {
          fail(error instanceof ListEntryGone ? p.gone : apiErrorMessage(error, p.failed));
          if (error instanceof ListEntryGone) void read.mutate();
        },
      })
      .then((outcome) => {
        // Not started: the list it stands on is not read (anew) or the campaign is still being saved.
        if (outcome.status === 'refused') fail(p.failed);
        return outcome;
      });
  };

  const toggle = (c: Campaign) =>
    write.run({
      row: c.campaignId,
      level: campaignLevel(c, branchId),
      work: (kit) => kit.send('put', `/api/vendor/campaigns?id=${encodeURIComponent(c.campaignId)}`, { isActive: !c.isActive }),
      done: () => void read.mutate(),
      failed: () => tell(p.toggleFailed, true),
    });

  const remove = async (c: Campaign) => {
    if (write.isBusy(c.campaignId)) return;
    const yes = await confirmDialog({
      title: p.deleteTitle,
      description: `"${localName(c.name, language)}" ${p.deleteQuestion}`,
      confirmText: p.remove,
      cancelText: p.cancel,
      destructive: true,
    });
    if (!yes) return;
    await write.run({
      row: c.campaignId,
      level: campaignLevel(c, branchId),
      work: (kit) => kit.send('delete', `/api/vendor/campaigns?id=${encodeURIComponent(c.campaignId)}`),
      done: () => {
        tell(p.deleted);
        void read.mutate();
      },
      failed: () => tell(p.deleteFailed, true),
    });
  };

  const now = new Date();
  const mayCreate = businessId !== null && canEdit && loaded !== null;
  const editingRow = editing ? (editing.campaign ? editing.campaign.campaignId : NEW_ROW) : null;
  return (
    <PageBody testId="campaigns-page">
      <div className="flex flex-wrap items-start justify-between gap-3" data-onboarding-id="campaigns-header">
        <div>
          <h1 className="text-xl font-semibold">{p.title}</h1>
          <p className="text-sm text-muted-foreground">{p.subtitle}</p>
        </div>
        {mayCreate && (
          <ActionButton variant="primary" icon={Plus} onClick={openNew}>
            {p.newCampaign}
          </ActionButton>
        )}
      </div>
      {branch && (
        <p className="rounded-md border border-border bg-muted/60 px-3 py-2 text-sm dark:bg-white/5" data-testid="branch-note">
          <span className="font-medium">{localName(branch.name, language) || branchId}</span> {p.branchNote}
        </p>
      )}
      {businessId && businesses.status === 'error' && (
        <div data-testid="business-read-error">
          <LoadError text={loadErrorText(businesses.error, t.common.connectionLost, p.failed)} onRetry={businesses.retry} />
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
      {!businessId ? (
        <FrameState noBusinessText={t.dashboard.selectBusiness} />
      ) : (
        <ReadState read={read} loadingText={p.loading} failedText={p.loadFailed} compact={false}>
          {(data) => {
            const { campaigns } = data;
            if (campaigns.length === 0) {
              return (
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
              );
            }
            return (
              <ul className="grid gap-3 lg:grid-cols-2" data-testid="campaign-list" data-onboarding-id="campaigns-list">
                {campaigns.map((c) => (
                  <CampaignCard
                    key={c.campaignId}
                    campaign={c}
                    canEdit={canEdit}
                    busy={write.isBusy(c.campaignId)}
                    now={now}
                    onToggle={() => void toggle(c)}
                    onEdit={() => openEdit(c)}
                    onDelete={() => void remove(c)}
                  />
                ))}
              </ul>
            );
          }}
        </ReadState>
      )}
      <CampaignFormDialog
        initial={editing?.form ?? null}
        editKey={editing ? campaignEditKey(editing.campaign, branchId) : null}
        editing={editing?.campaign != null}
        busy={editingRow !== null && write.isBusy(editingRow)}
        products={editing?.products ?? []}
        services={editing?.services ?? []}
        reads={[read, businesses]}
        onClose={() => setEditing(null)}
        onSubmit={save}
      />
    </PageBody>
  );
}

/** What is typed and chosen is for the branch shown: a branch change starts the page anew. */
export default function CampaignsPage() {
  return (
    <BranchScope>
      <CampaignsBody />
    </BranchScope>
  );
}
