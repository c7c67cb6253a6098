// The faces of the main window's text as its style sheets set them (weight, size, family), warmed
// while the bootstrap is on its way (`warmFonts`), so the first layout of the list finds them
// made. A face missing here is made at the first layout, as before: only slower.

const SANS = "'Inter Variable'";
// The file-type tiles and the search box's key hint name a monospace face of the system.
const SYSTEM_MONO = "'JetBrains Mono', monospace";

export const MAIN_TEXT_FACES: readonly string[] = [
  // Sidebar: the mark, the name and tagline, the items and counts, the group headings.
  `800 13.5px ${SANS}`, `700 15px ${SANS}`, `400 11px ${SANS}`, `400 13.5px ${SANS}`, `600 13.5px ${SANS}`,
  `400 11.5px ${SANS}`, `600 11.5px ${SANS}`, `600 11px ${SANS}`,
  // Toolbar and title row: buttons, the title, the counts and chips.
  `500 13.5px ${SANS}`, `650 18px ${SANS}`, `400 12px ${SANS}`, `400 11px ${SANS}`,
  // The table: header, cells, subtitles, the percentages; the status bar.
  `600 12px ${SANS}`, `400 12.5px ${SANS}`, `650 12px ${SANS}`,
  `400 11px ${SYSTEM_MONO}`, `700 8.5px ${SYSTEM_MONO}`,
];
