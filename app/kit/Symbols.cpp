#include "app/kit/Symbols.h"

#include <QFontDatabase>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace quillbay::app::kit {

namespace {

// Keyed by the symbol names the screens use; the values are Material Icons code points.
const QHash<QString, char32_t>& table() {
  static const QHash<QString, char32_t> symbols{
      {"checkmark.circle.fill", 0xE86C},                    // check_circle
      {"exclamationmark.triangle.fill", 0xE002},            // warning
      {"powerplug", 0xE63C},                                // power
      {"note.text", 0xF1FC},                                // sticky_note_2
      {"square.stack.3d.up", 0xE53B},                       // layers
      {"chart.xyaxis.line", 0xE6E1},                        // show_chart
      {"person.badge.key", 0xE73C},                         // key
      {"person.2", 0xE7EF},                                 // group
      {"exclamationmark.triangle", 0xF083},                 // warning_amber
      {"arrow.triangle.2.circlepath", 0xE627},              // sync
      {"arrow.down.circle.fill", 0xF181},                   // arrow_circle_down
      {"folder", 0xE2C7},                                   // folder
      {"arrow.up.right", 0xF1E1},                           // north_east
      {"sun.max", 0xE518},                                  // light_mode
      {"moon", 0xE51C},                                     // dark_mode
      {"desktopcomputer", 0xE30C},                          // desktop_windows
      {"plus", 0xE145},                                     // add
      {"square.and.arrow.down", 0xE171},                    // save_alt
      {"arrow.clockwise", 0xE5D5},                          // refresh
      {"magnifyingglass", 0xE8B6},                          // search
      {"xmark.circle.fill", 0xE5C9},                        // cancel
      {"pencil", 0xE3C9},                                   // edit
      {"trash", 0xE92E},                                    // delete_outline
      {"sidebar.left", 0xF114},                             // view_sidebar
      {"book", 0xEA19},                                     // menu_book
      {"chevron.left.forwardslash.chevron.right", 0xE86F},  // code
      {"list.bullet", 0xE241},                              // format_list_bulleted
      {"curlybraces", 0xEAD3},                              // data_object
      {"rectangle.3.group", 0xE871},                        // dashboard
      {"paintpalette", 0xE40A},                             // palette
      {"bolt", 0xEA0B},                                     // bolt
      {"doc.richtext", 0xE415},                             // picture_as_pdf
      {"checkmark.circle", 0xE92D},                         // check_circle_outline
      {"accessibility", 0xE84E},                            // accessibility
      {"doc.text", 0xE873},                                 // description
      {"circle.righthalf.filled", 0xEB37},                  // contrast
      {"book.closed", 0xE865},                              // book
      {"text.book.closed", 0xE02F},                         // library_books
      {"globe", 0xE80B},                                    // public
      {"arrow.turn.down.right", 0xE5DA},                    // subdirectory_arrow_right
      {"checkmark", 0xE5CA},                                // check
      {"chevron.left", 0xE5CB},                             // chevron_left
      {"chevron.right", 0xE5CC},                            // chevron_right
      {"circle", 0xE836},                                   // radio_button_unchecked
      {"doc.on.doc", 0xE14D},                               // content_copy
      {"ellipsis.circle", 0xEF64},                          // pending
      {"folder.badge.magnifyingglass", 0xF02F},             // manage_search
      {"link", 0xE157},                                     // link
      {"lock", 0xE897},                                     // lock
      {"person.crop.circle.badge.minus", 0xEF66},           // person_remove
      {"play.fill", 0xE037},                                // play_arrow
      {"point.3.connected.trianglepath.dotted", 0xE9F4},    // hub
      {"shippingbox", 0xE1A1},                              // inventory_2
      {"slider.horizontal.3", 0xE429},                      // tune
      {"terminal", 0xEB8E},                                 // terminal
      {"tray", 0xE156},                                     // inbox
      {"waveform.path.ecg", 0xEAA2},                        // monitor_heart
  };
  return symbols;
}

QString loadedFamily() {
  // The lambda runs once and its result is kept, failure included: a load that fails is not tried
  // again.
  static const QString family = [] {
    int id = QFontDatabase::addApplicationFont(Symbols::fontPath());
    QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    // Without a loaded file the family is still asked for by name, which works where the font is
    // installed on the system.
    return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
  }();
  return family;
}

}  // namespace

QString Symbols::fontPath() {
  return QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
}

QStringList Symbols::names() {
  // A QHash gives its keys in no fixed order; sorting makes the list the same from run to run.
  QStringList names = table().keys();
  names.sort();
  return names;
}

std::optional<char32_t> Symbols::codePoint(const QString& name) {
  auto found = table().find(name);
  if (found == table().end()) return std::nullopt;
  return *found;
}

QString Symbols::text(const QString& name) {
  auto point = codePoint(name);
  // The empty string marks an unknown name, and paint() stops on it.
  if (!point) return {};
  return QString::fromUcs4(&*point, 1);
}

QFont Symbols::font(qreal pixelSize) {
  QFont f(loadedFamily());
  // Rounded to whole pixels and held at 1 or more, as Qt rejects a pixel size of zero: 15.5 gives
  // 16 and 0.3 gives 1.
  f.setPixelSize(qMax(1, qRound(pixelSize)));
  // Without merging, a glyph the font lacks is not borrowed from another font, which could show an
  // unrelated picture.
  f.setStyleStrategy(QFont::NoFontMerging);
  return f;
}

void Symbols::paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color, qreal pixelSize) {
  QString glyph = text(name);
  if (glyph.isEmpty()) return;
  painter.save();
  painter.setFont(font(pixelSize));
  painter.setPen(color);
  painter.drawText(rect, Qt::AlignCenter, glyph);
  painter.restore();
}

QIcon Symbols::icon(const QString& name, const QColor& color, int side) {
  QIcon icon;
  for (qreal ratio : {1.0, 2.0}) {
    QPixmap pixmap(QSize(side, side) * ratio);
    // Set before painting so that both passes draw in logical units: for side 16 the pixmaps are
    // 16 and 32 pixels wide while the rectangle stays 16x16.
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // An unknown name leaves the pixmap transparent, so the icon comes out blank but not null.
    paint(painter, QRectF(0, 0, side, side), name, color, side);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace quillbay::app::kit
