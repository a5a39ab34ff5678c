import PanelPage from '@/components/PanelPage';

export default PanelPage;
