// Path rules of the page: "/" and "\" both separate, the last one counts.

function lastSeparator(path: string): number {
  return Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
}

export function baseName(path: string): string {
  return path.slice(lastSeparator(path) + 1);
}

export function folderOf(path: string): string {
  const at = lastSeparator(path);
  if (at < 0) return ".";
  const folder = path.slice(0, at);
  // A file in the root folder or at the top of a drive keeps its separator.
  return folder === "" || folder.endsWith(":") ? path.slice(0, at + 1) : folder;
}

// The lower-case extension of the file on show, "paste" for pasted text, or
// null when nothing is loaded or the name has none.
export function fileExtensionOf(fileName: string, filePath: string): string | null {
  if (fileName === "" && filePath === "") return null;
  if (filePath === "") return "paste";
  const name = baseName(filePath);
  const dot = name.lastIndexOf(".");
  if (dot < 0 || dot === name.length - 1) return null;
  return name.slice(dot + 1).toLowerCase();
}
