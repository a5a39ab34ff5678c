export default function WidgetPage() {
  return (
    <div className="p-3">
      <h1 className="text-base font-semibold">Movark</h1>
      <p className="text-sm">Widget</p>
    </div>
  );
}
