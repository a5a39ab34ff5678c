// The reads of the packages tab, also read ahead when the products page opens.
export function packageReadKeys(businessId: string): string[] {
  const q = encodeURIComponent(businessId);
  return ['/api/job-categories', `/api/vendor/business-service-packages?businessId=${q}`, `/api/vendor/staff?businessId=${q}`];
}
