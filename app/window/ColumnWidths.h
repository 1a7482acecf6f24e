#pragma once

namespace quillbay::app {

// Widths of the window's columns, in device-independent pixels. Pure.
struct ColumnRange {
  int minimum;
  int ideal;
  int maximum;

  bool operator==(const ColumnRange&) const = default;
};

// The sidebar keeps to one fixed range whatever the window's width.
inline constexpr ColumnRange sidebarWidths{216, 224, 276};

// A library page splits its detail area into the item list and the item detail.
struct LibrarySplit {
  ColumnRange list;
  ColumnRange detail;  // the ideal is whatever the list leaves

  bool operator==(const LibrarySplit&) const = default;
};

// The split of a detail area `width` wide: the list never narrows below 262 nor grows past 410,
// prefers 302, and always leaves the item detail at least 390.
LibrarySplit librarySplit(int width);

// Where the divider goes for a list `wanted` wide (the user's last drag, or the ideal at first),
// kept inside both columns' ranges.
int listWidthWithin(const LibrarySplit& split, int width, int wanted);

}  // namespace quillbay::app
