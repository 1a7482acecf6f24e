#include "app/kit/SchemeChange.h"

#include "app/kit/Theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace quillbay::app::kit {

namespace {

// Hears the application's own palette change, which Qt delivers to the application object at once
// (widgets hear of theirs later, and a widget with a style sheet may not at all), and passes a change of
// scheme on. One per application, its child, so it goes with it.
class SchemeBroadcast : public QObject {
  Q_OBJECT
public:
  static SchemeBroadcast* of(QCoreApplication* application) {
    auto* broadcast = application->findChild<SchemeBroadcast*>(QString(), Qt::FindDirectChildrenOnly);
    return broadcast ? broadcast : new SchemeBroadcast(application);
  }

signals:
  void changed();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent() && event->type() == QEvent::ApplicationPaletteChange && Theme::scheme() != seen_) {
      seen_ = Theme::scheme();
      emit changed();
    }
    return false;
  }

private:
  explicit SchemeBroadcast(QCoreApplication* application) : QObject(application), seen_(Theme::scheme()) {
    application->installEventFilter(this);
  }

  Scheme seen_;
};

}  // namespace

void onSchemeChange(QWidget* widget, std::function<void()> restyle) {
  QObject::connect(SchemeBroadcast::of(QCoreApplication::instance()), &SchemeBroadcast::changed, widget,
                   std::move(restyle));
}

}  // namespace quillbay::app::kit

#include "SchemeChange.moc"
