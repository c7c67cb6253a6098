// Where a download is saved: its folder and file name joined with the folder's own separator.

/** '\' when the folder holds one, else '/'; none added when the folder already ends with it. */
export function savedPath(saveDir: string, fileName: string): string {
  const separator = saveDir.includes('\\') ? '\\' : '/';
  if (!saveDir) return fileName;
  return saveDir.endsWith(separator) ? `${saveDir}${fileName}` : `${saveDir}${separator}${fileName}`;
}
