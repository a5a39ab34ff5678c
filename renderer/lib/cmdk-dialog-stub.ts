// The command list brings its own dialog on Radix; the panel shows the list
// inside its own ModalDialog, so the build points that import here and ships
// no second dialog. Rendering cmdk's CommandDialog would show nothing.
const Nothing = () => null;

export const Root = Nothing;
export const Portal = Nothing;
export const Overlay = Nothing;
export const Content = Nothing;
