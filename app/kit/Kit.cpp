#include "app/kit/Kit.h"

#include "app/kit/Accessibility.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>

namespace quillbay::app::kit {

namespace {

// Fusion, without the stock icons it puts on dialog buttons ("OK", "Cancelar"): the kit's buttons
// carry a symbol only where a screen asks for one.
class ApplicationStyle : public QProxyStyle {
public:
  ApplicationStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

}  // namespace

void Kit::install() {
  QApplication::setStyle(new ApplicationStyle);
  QFont base = QApplication::font();
  base.setPixelSize(pixelSize(TextStyle::body));
  QApplication::setFont(base);
  Symbols::font(16);  // loads the icon font now rather than in the first paint
  Theme::setScheme(Theme::scheme());
  Accessibility::install();
}

}  // namespace quillbay::app::kit
