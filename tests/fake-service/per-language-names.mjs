// Names kept per language, as the service may send them ({tr, en, az}): laid
// over a fresh world by tests that check every place draws such a name in
// the page's language. Not a seed of its own: the other tests (and
// `./dev.sh run`) keep plain names.

/** The name of `base` in the given languages, each marked with its language: "Merkez (en)". */
export function perLanguage(base, languages = ['tr', 'en', 'az']) {
  return Object.fromEntries(languages.map((l) => [l, `${base} (${l})`]));
}

/**
 * Renames records of the cafe (b1) and the hotel (b2) per language: every
 * name field the panel draws (business, branch, product, variant, service,
 * category, package, staff, room, campaign, review target, alert target, an
 * order's business, a reservation's rooms). The second branch of the cafe
 * has no Azerbaijani name: an Azerbaijani page shows its Turkish one. The
 * other businesses keep plain names.
 */
export function namePerLanguage(state) {
  const rename = (record, field = 'name', languages = undefined) => {
    if (record && typeof record[field] === 'string') record[field] = perLanguage(record[field], languages);
  };
  const b1 = state.businesses.find((b) => b.id === 'b1');
  const b2 = state.businesses.find((b) => b.id === 'b2');
  rename(b1);
  rename(b2);
  rename(b1.branches[0]);
  rename(b1.branches[1], 'name', ['tr', 'en']);
  rename(b2.branches[0]);
  for (const p of state.products.filter((x) => x.businessId === 'b1')) {
    rename(p);
    for (const v of p.variants ?? []) rename(v);
  }
  for (const p of b1.defaultProducts ?? []) rename(p);
  for (const s of [...state.services.filter((x) => x.businessId === 'b1'), ...(b1.defaultServices ?? [])]) rename(s);
  for (const a of state.appointments.filter((x) => x.businessId === 'b1')) rename(a, 'serviceName');
  for (const o of state.orders.filter((x) => x.businessId === 'b1' || x.businessId === 'b2')) {
    rename(o, 'businessName');
    if (o.businessId === 'b1') for (const i of o.items) rename(i, 'productName');
  }
  for (const c of state.campaigns.filter((x) => x.businessId === 'b1')) rename(c);
  for (const r of state.catalogReviews.filter((x) => x.businessId === 'b1')) rename(r, 'targetName');
  for (const a of state.contentReports.filter((x) => x.businessId === 'b1')) rename(a, 'targetNameSnapshot');
  for (const r of state.reservations.filter((x) => x.businessId === 'b2')) r.resourceNames = r.resourceNames.map((n) => perLanguage(n));
  for (const m of state.staff.filter((x) => x.businessId === 'b1')) {
    rename(m, 'displayName');
    rename(m);
  }
  for (const r of state.resources.filter((x) => x.businessId === 'b2')) rename(r);
  for (const n of state.notifications) {
    rename(n, 'title');
    rename(n, 'body');
  }
  for (const k of state.servicePackages.filter((x) => x.businessId === 'b1')) {
    rename(k, 'title');
    rename(k, 'categoryName');
  }
  for (const c of state.jobCategories) rename(c);
}
