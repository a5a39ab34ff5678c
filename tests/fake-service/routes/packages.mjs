// Fixed-price service packages, the staff who may be assigned to them, the
// customers' requests for them with every action, and file uploads.
// (The request list itself is read in routes/dashboard.mjs.)
import { isName } from '../names.mjs';
import { needUser } from '../router.mjs';
import { injectedFailure } from './failures.mjs';

function guard(ctx, key) {
  return needUser(ctx) ?? injectedFailure(ctx, key);
}

function nextId(state, prefix) {
  state.counter += 1;
  return `${prefix}${state.counter}`;
}

const PACKAGE_FIELDS = [
  'category', 'categoryName', 'title', 'description', 'fixedPrice', 'isActive', 'fulfillmentMode', 'deliveryDays', 'revisionCount',
  'branchId', 'remoteInputHints', 'image', 'images', 'staffAssignable', 'assignedStaffIds',
];

function checkPackage(body) {
  if (!isName(body.title)) return 'Başlık zorunludur';
  if (typeof body.fixedPrice !== 'number' || body.fixedPrice < 1) return 'Geçerli bir fiyat girin';
  return null;
}

/** The parts of a multipart body: name, file name and value (text). */
export function multipartParts(req) {
  const type = req.headers['content-type'] ?? '';
  const boundary = /boundary=(?:"([^"]+)"|([^;]+))/.exec(type);
  if (!type.startsWith('multipart/form-data') || !boundary) return null;
  const text = (req.rawBody ?? Buffer.alloc(0)).toString('latin1');
  const parts = [];
  for (const chunk of text.split(`--${boundary[1] ?? boundary[2]}`)) {
    const head = chunk.indexOf('\r\n\r\n');
    if (head < 0) continue;
    const headers = chunk.slice(0, head);
    const name = /name="([^"]*)"/.exec(headers)?.[1];
    if (!name) continue;
    const filename = /filename="([^"]*)"/.exec(headers)?.[1] ?? null;
    parts.push({ name, filename, value: chunk.slice(head + 4).replace(/\r\n$/, '') });
  }
  return parts;
}

function uploadAnswer(ctx, key, folder) {
  const denied = guard(ctx, key);
  if (denied) return denied;
  const parts = multipartParts(ctx.req);
  const file = parts?.find((p) => p.name === 'file' && p.filename !== null);
  if (!file) return [400, { error: 'Dosya bulunamadı' }];
  const where = folder ?? parts.find((p) => p.name === 'folder')?.value ?? 'genel';
  const safe = file.filename.replace(/[^\w.-]+/g, '_') || 'dosya';
  const url = `https://localhost/uploads/${where}/${nextId(ctx.state, 'f-')}-${safe}`;
  ctx.state.uploads.push({ url, folder: where, filename: file.filename, size: file.value.length });
  // The service may answer with its own relative address.
  return [200, { url: ctx.state.relativeUploads ? new URL(url).pathname : url }];
}

// A 1 x 1 grey PNG stands in for every uploaded picture.
const PIXEL = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGNoAAAAggCBd81ytgAAAABJRU5ErkJggg==', 'base64');

export default [
  {
    method: 'GET',
    path: '/uploads/*',
    handle: () => (res) => res.writeHead(200, { 'Content-Type': 'image/png', 'Cache-Control': 'no-store' }).end(PIXEL),
  },
  {
    method: 'GET',
    path: '/api/job-categories',
    handle: (ctx) => {
      const denied = guard(ctx, 'GET /api/job-categories');
      if (denied) return denied;
      return [200, { categories: ctx.state.jobCategories }];
    },
  },
  {
    method: 'GET',
    path: '/api/vendor/business-service-packages',
    handle: (ctx) => {
      const denied = guard(ctx, 'GET /api/vendor/business-service-packages');
      if (denied) return denied;
      return [200, { packages: ctx.state.servicePackages.filter((p) => p.businessId === ctx.query.get('businessId')) }];
    },
  },
  {
    method: 'POST',
    path: '/api/vendor/business-service-packages',
    handle: (ctx) => {
      const denied = guard(ctx, 'POST /api/vendor/business-service-packages');
      if (denied) return denied;
      const b = ctx.body ?? {};
      const businessId = ctx.query.get('businessId');
      if (!ctx.state.businesses.some((x) => x.id === businessId)) return [404, { error: 'İşletme bulunamadı' }];
      const problem = checkPackage(b);
      if (problem) return [400, { error: problem }];
      const pkg = { id: nextId(ctx.state, 'pkg-'), businessId };
      for (const f of PACKAGE_FIELDS) if (b[f] !== undefined) pkg[f] = b[f];
      ctx.state.servicePackages.push(pkg);
      return [201, { package: pkg }];
    },
  },
  {
    method: 'PATCH',
    path: '/api/vendor/business-service-packages/:id',
    handle: (ctx) => {
      const denied = guard(ctx, 'PATCH /api/vendor/business-service-packages');
      if (denied) return denied;
      const pkg = ctx.state.servicePackages.find((p) => p.id === ctx.params.id && p.businessId === ctx.query.get('businessId'));
      if (!pkg) return [404, { error: 'Paket bulunamadı' }];
      const b = ctx.body ?? {};
      if (b.title !== undefined || b.fixedPrice !== undefined) {
        const problem = checkPackage({ ...pkg, ...b });
        if (problem) return [400, { error: problem }];
        // An update carries the whole package: what it leaves out is gone.
        for (const f of PACKAGE_FIELDS) delete pkg[f];
      }
      for (const f of PACKAGE_FIELDS) if (b[f] !== undefined) pkg[f] = b[f];
      return [200, { package: pkg }];
    },
  },
  {
    method: 'DELETE',
    path: '/api/vendor/business-service-packages/:id',
    handle: (ctx) => {
      const denied = guard(ctx, 'DELETE /api/vendor/business-service-packages');
      if (denied) return denied;
      const at = ctx.state.servicePackages.findIndex((p) => p.id === ctx.params.id && p.businessId === ctx.query.get('businessId'));
      if (at < 0) return [404, { error: 'Paket bulunamadı' }];
      ctx.state.servicePackages.splice(at, 1);
      return [200, { success: true }];
    },
  },
  {
    method: 'POST',
    path: '/api/upload',
    handle: (ctx) => uploadAnswer(ctx, 'POST /api/upload', null),
  },
  {
    method: 'POST',
    path: '/api/business-service-bookings/:id/upload',
    handle: (ctx) => {
      if (!ctx.state.serviceBookings.some((x) => x.id === ctx.params.id)) return [404, { error: 'Talep bulunamadı' }];
      return uploadAnswer(ctx, 'POST /api/business-service-bookings/upload', `bookings/${ctx.params.id}`);
    },
  },
  {
    method: 'PATCH',
    path: '/api/business-service-bookings/:id',
    handle: (ctx) => {
      const denied = guard(ctx, 'PATCH /api/business-service-bookings');
      if (denied) return denied;
      const booking = ctx.state.serviceBookings.find((x) => x.id === ctx.params.id);
      if (!booking) return [404, { error: 'Talep bulunamadı' }];
      const b = ctx.body ?? {};
      const pendingOnly = ['confirm', 'reject', 'schedule_inspection', 'submit_quote'];
      if (pendingOnly.includes(b.action) && booking.status !== 'pending') return [409, { error: 'Talep artık beklemede değil' }];
      switch (b.action) {
        case 'confirm':
          booking.status = 'confirmed';
          if (booking.fulfillmentMode !== 'onsite') booking.deliveryStatus = 'in_progress';
          break;
        case 'reject':
          booking.status = 'rejected';
          booking.rejectReason = b.rejectReason ?? null;
          break;
        case 'schedule_inspection':
          if (!b.inspectionDate || !b.inspectionTime) return [400, { error: 'Tarih ve saat gerekli' }];
          Object.assign(booking, { quoteStatus: 'inspection_requested', inspectionDate: b.inspectionDate, inspectionTime: b.inspectionTime, quoteNote: b.quoteNote ?? '' });
          break;
        case 'submit_quote':
          if (typeof b.quotedPrice !== 'number' || b.quotedPrice < 1) return [400, { error: 'Geçerli bir teklif tutarı girin' }];
          Object.assign(booking, { quoteStatus: 'quoted', quotedPrice: b.quotedPrice, quoteNote: b.quoteNote ?? '' });
          break;
        case 'deliver':
          if (booking.status !== 'confirmed') return [409, { error: 'Talep onaylı değil' }];
          if (!Array.isArray(b.deliverableUrls) || b.deliverableUrls.length === 0) return [400, { error: 'Teslim linki gerekli' }];
          Object.assign(booking, { deliveryStatus: 'delivered', deliverableUrls: b.deliverableUrls, deliveryNote: b.deliveryNote ?? '' });
          break;
        case 'complete':
          if (booking.status !== 'confirmed') return [409, { error: 'Talep onaylı değil' }];
          booking.status = 'completed';
          break;
        default:
          return [400, { error: 'Bilinmeyen işlem' }];
      }
      return [200, { booking }];
    },
  },
];
