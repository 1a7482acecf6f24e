#pragma once

#include <QColor>

namespace quillbay::app::kit {

// The kit's two colour schemes. The application resolves the user's Appearance to one of them.
enum class Scheme { light, dark };

// The nine palette colours of one scheme, plus the system red the failure notice uses.
// Plain values: no display needed.
struct Palette {
  QColor paper;
  QColor surface;
  QColor ink;
  QColor muted;
  QColor vermilion;
  QColor actionInk;
  QColor onAction;
  QColor connected;
  QColor hairline;  // ink at 12 %
  QColor red;       // the system's standard red, not a palette colour of its own

  static const Palette& of(Scheme scheme);
};

// A 0xRRGGBB value as an opaque sRGB colour.
QColor rgb(unsigned value);

// `color` with its alpha replaced by `opacity` (0..1).
QColor withOpacity(QColor color, qreal opacity);

// The shared colours of the scheme in use (Theme::scheme()). Paint code reads them at paint time,
// so a scheme change repaints with the new values without rebuilding anything.
struct Color {
  static QColor paper();
  static QColor surface();
  static QColor ink();
  static QColor muted();
  static QColor vermilion();
  static QColor actionInk();
  static QColor onAction();
  static QColor connected();
  static QColor hairline();
  static QColor red();
};

}  // namespace quillbay::app::kit
