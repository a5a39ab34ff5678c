// The panel, shown at "/" and "/home".
export default function PanelPage() {
  return <p className="p-4 text-sm">Panel</p>;
}
