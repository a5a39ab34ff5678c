// Saves text the page made as a download: a link with a download name to a
// blob address. In the program the native side stores it in the download folder.
export function saveTextFile(name: string, content: string, type: string): void {
  const url = URL.createObjectURL(new Blob([content], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.rel = 'noopener';
  document.body.append(link);
  link.click();
  link.remove();
  // The download has taken the blob by the next turn; a minute is ample.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}
