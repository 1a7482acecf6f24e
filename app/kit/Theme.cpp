#include "app/kit/Theme.h"

#include <QApplication>
#include <QGuiApplication>
#include <QToolTip>

namespace quillbay::app::kit {

namespace {
Scheme current = Scheme::light;
}

Scheme Theme::scheme() { return current; }

void Theme::setScheme(Scheme scheme) {
  current = scheme;
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QApplication::setPalette(applicationPalette(scheme));
    // Tips keep the platform's palette, taken once, unless told: a dark window would show white ones.
    QToolTip::setPalette(applicationPalette(scheme));
  } else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::setPalette(applicationPalette(scheme));
}

QPalette Theme::applicationPalette(Scheme scheme) {
  const Palette& c = Palette::of(scheme);
  // Linear blend per channel, t = 0 giving a and t = 1 giving b: from 1.0 to 0.0 at t = 0.18 gives
  // 0.82.
  auto mix = [](QColor a, QColor b, qreal t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
  };
  QPalette p;
  p.setColor(QPalette::Window, c.paper);
  p.setColor(QPalette::WindowText, c.ink);
  p.setColor(QPalette::Base, c.surface);
  p.setColor(QPalette::AlternateBase, c.paper);
  p.setColor(QPalette::Text, c.ink);
  p.setColor(QPalette::PlaceholderText, c.muted);
  p.setColor(QPalette::Button, c.surface);
  p.setColor(QPalette::ButtonText, c.ink);
  p.setColor(QPalette::BrightText, c.red);
  p.setColor(QPalette::ToolTipBase, c.surface);
  p.setColor(QPalette::ToolTipText, c.ink);
  p.setColor(QPalette::Highlight, c.actionInk);
  p.setColor(QPalette::HighlightedText, c.onAction);
  p.setColor(QPalette::Link, c.actionInk);
  p.setColor(QPalette::LinkVisited, c.actionInk);
  // Fusion's bevels and frames, kept close to the hairline.
  p.setColor(QPalette::Light, mix(c.surface, c.ink, 0.02));
  p.setColor(QPalette::Midlight, mix(c.surface, c.ink, 0.06));
  p.setColor(QPalette::Mid, mix(c.surface, c.ink, 0.18));
  p.setColor(QPalette::Dark, mix(c.surface, c.ink, 0.30));
  p.setColor(QPalette::Shadow, mix(c.surface, QColor(Qt::black), 0.45));
  // Must follow the calls above, because setColor() without a group writes the disabled group as
  // well and would overwrite these.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, mix(c.paper, c.muted, 0.7));
  p.setColor(QPalette::Disabled, QPalette::Highlight, mix(c.paper, c.muted, 0.5));
  return p;
}

}  // namespace quillbay::app::kit
