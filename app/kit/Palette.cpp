/*
 * Builds the light and dark colour sets once each, on first use, and answers every Color call from
 * the set that Theme::scheme() names at that moment. Nothing is cached per caller, so a colour
 * kept in a variable stays that of the old scheme after a change. Palette::of takes the scheme as
 * an argument and never asks Theme.
 */
#include "app/kit/Palette.h"

#include "app/kit/Theme.h"

namespace quillbay::app::kit {

namespace {

Palette make(unsigned paper, unsigned surface, unsigned ink, unsigned muted, unsigned vermilion, unsigned actionInk,
             unsigned onAction, unsigned connected, unsigned red) {
  Palette p{rgb(paper),     rgb(surface),  rgb(ink),       rgb(muted), rgb(vermilion),
            rgb(actionInk), rgb(onAction), rgb(connected), {},         rgb(red)};
  // The braces above follow Palette's field order and leave this slot empty, because it derives
  // from ink, which has to be set first.
  p.hairline = withOpacity(p.ink, 0.12);
  return p;
}

}  // namespace

// Bits above the low 24 are masked off. 0xE65327 gives red 230, green 83, blue 39.
QColor rgb(unsigned value) { return QColor::fromRgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF); }

QColor withOpacity(QColor color, qreal opacity) {
  color.setAlphaF(float(opacity));
  return color;
}

const Palette& Palette::of(Scheme scheme) {
  static const Palette light =
      make(0xF7F7F6, 0xFFFFFF, 0x23231F, 0x696860, 0xE65327, 0xC54018, 0xFFFFFF, 0x23704D, 0xFF3B30);
  static const Palette dark =
      make(0x191919, 0x242424, 0xF5F4EF, 0xB6B6AD, 0xFF9068, 0xFF9068, 0x191A18, 0x7FDBAC, 0xFF453A);
  return scheme == Scheme::dark ? dark : light;
}

QColor Color::paper() { return Palette::of(Theme::scheme()).paper; }
QColor Color::surface() { return Palette::of(Theme::scheme()).surface; }
QColor Color::ink() { return Palette::of(Theme::scheme()).ink; }
QColor Color::muted() { return Palette::of(Theme::scheme()).muted; }
QColor Color::vermilion() { return Palette::of(Theme::scheme()).vermilion; }
QColor Color::actionInk() { return Palette::of(Theme::scheme()).actionInk; }
QColor Color::onAction() { return Palette::of(Theme::scheme()).onAction; }
QColor Color::connected() { return Palette::of(Theme::scheme()).connected; }
QColor Color::hairline() { return Palette::of(Theme::scheme()).hairline; }
QColor Color::red() { return Palette::of(Theme::scheme()).red; }

}  // namespace quillbay::app::kit
