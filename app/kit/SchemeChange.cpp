#include "kit/SchemeChange.h"

#include "kit/Theme.h"

#include <QEvent>
#include <QWidget>

namespace kit {

namespace {

// Watches the widget it belongs to. A window hears of a new application palette, the widgets inside it
// of their own palette changing as the window hands it down; other palette changes (a tint, a move to
// another parent) leave the scheme as it was and restyle nothing.
class SchemeWatch : public QObject {
public:
  SchemeWatch(QWidget* widget, std::function<void()> restyle)
      : QObject(widget), restyle_(std::move(restyle)), seen_(Theme::scheme()) {
    widget->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool paletteChange =
        event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange;
    if (watched == parent() && paletteChange && Theme::scheme() != seen_) {
      seen_ = Theme::scheme();
      restyle_();
    }
    return false;
  }

private:
  std::function<void()> restyle_;
  Scheme seen_;
};

}  // namespace

void onSchemeChange(QWidget* widget, std::function<void()> restyle) { new SchemeWatch(widget, std::move(restyle)); }

}  // namespace kit
