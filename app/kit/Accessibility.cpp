/*
 * Describes two painted controls to assistive technology through Qt's accessibility interfaces.
 * install registers factory, which Qt asks when a widget's interface is first wanted; it answers
 * for ChoiceBar and MenuActionButton and leaves the rest to Qt. The bar's interface creates one
 * child per segment, registers each in Qt's cache and keeps only the ids, while the children read
 * names, states and places live from the bar. When the choice moves, choiceMoved sends events that
 * name children by index, so child order must match segment order.
 */
#include "app/kit/Accessibility.h"

#include "app/kit/ChoiceBar.h"
#include "app/kit/MenuActionButton.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <vector>

namespace quillbay::app::kit {

namespace {

// Serves both a segment's Name and the bar's Value, so the value read out for the bar equals the
// name of the checked child.
QString segmentName(const ChoiceBar::Segment& segment) {
  return segment.tooltip.isEmpty() ? segment.text : segment.tooltip;
}

// One segment: no object of its own, so it lives as long as its bar's interface and answers through it.
class SegmentAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
  SegmentAccessible(QAccessibleInterface* group, ChoiceBar* bar, int index) : group_(group), bar_(bar), index_(index) {}

  // bar_ turns null when the widget is destroyed, and the index can fall out of range if the bar
  // comes to have fewer segments; methods that touch the bar test this first.
  bool isValid() const override { return bar_ && index_ < bar_->segments().size(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return group_->window(); }
  QAccessibleInterface* parent() const override { return group_; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::RadioButton; }

  QString text(QAccessible::Text t) const override {
    return isValid() && t == QAccessible::Name ? segmentName(bar_->segments()[index_]) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}

  QRect rect() const override {
    if (!isValid()) return {};
    // value() gives an empty rectangle for an index without one, and the rounding goes outward so
    // that the whole segment is covered.
    const QRect local = bar_->segmentRects().value(index_).toAlignedRect();
    return QRect(bar_->mapToGlobal(local.topLeft()), local.size());
  }

  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    state.checkable = true;
    state.checked = bar_->selection() == bar_->segments()[index_].value;
    state.disabled = !bar_->isEnabled();
    state.invisible = !bar_->isVisible();
    return state;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast matters: the action base lies at another address than the first base, and a void
    // pointer carries no type to correct it.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override {
    if (!isValid() || !bar_->isEnabled()) return {};
    return {pressAction()};
  }
  void doAction(const QString& action) override {
    // Tested again here because the bar may have been disabled since the action names were read.
    if (action == pressAction() && isValid() && bar_->isEnabled()) bar_->choose(index_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
  QAccessibleInterface* group_;
  QPointer<ChoiceBar> bar_;
  int index_;
};

class ChoiceBarAccessible : public QAccessibleWidget {
public:
  explicit ChoiceBarAccessible(ChoiceBar* bar) : QAccessibleWidget(bar, QAccessible::Grouping) {
    for (int i = 0; i < bar->segments().size(); ++i)
      segments_.push_back(QAccessible::registerAccessibleInterface(new SegmentAccessible(this, bar, i)));
  }
  // By id: when the application ends, the cache may have deleted a segment already.
  ~ChoiceBarAccessible() override {
    for (QAccessible::Id segment : segments_) QAccessible::deleteAccessibleInterface(segment);
  }

  ChoiceBar* bar() const { return static_cast<ChoiceBar*>(widget()); }

  int childCount() const override { return static_cast<int>(segments_.size()); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    // Looked up by id, so a segment the cache has already dropped comes back as null instead of a
    // dangling pointer.
    return QAccessible::accessibleInterface(segments_[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (int i = 0; i < childCount(); ++i)
      if (this->child(i) == child) return i;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // Qt passes screen coordinates, while segmentRects is in the bar's own.
    const QPoint local = bar()->mapFromGlobal(QPoint(x, y));
    const QList<QRectF> rects = bar()->segmentRects();
    for (int i = 0; i < rects.size(); ++i)
      if (rects[i].contains(local)) return child(i);
    return nullptr;
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) {
      for (const ChoiceBar::Segment& segment : bar()->segments())
        if (segment.value == bar()->selection()) return segmentName(segment);
      return {};
    }
    return QAccessibleWidget::text(t);
  }

private:
  std::vector<QAccessible::Id> segments_;
};

// Qt reads a split tool button as a menu button whose only action opens the menu, which leaves the
// main action out of reach: this one offers both, each taking the path of a click on its part.
class MenuActionButtonAccessible : public QAccessibleWidget {
public:
  explicit MenuActionButtonAccessible(MenuActionButton* button) : QAccessibleWidget(button, QAccessible::ButtonMenu) {}

  MenuActionButton* button() const { return static_cast<MenuActionButton*>(widget()); }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      const QString name = QAccessibleWidget::text(t);
      return name.isEmpty() ? button()->text() : name;
    }
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.hasPopup = true;
    return state;
  }
  QStringList actionNames() const override {
    if (!button()->isEnabled()) return {};
    return {pressAction(), showMenuAction()};
  }
  void doAction(const QString& name) override {
    if (!button()->isEnabled()) return;
    if (name == pressAction()) button()->click();
    else if (name == showMenuAction()) button()->showMenu();
  }
};

// Qt calls this with the class name of the object and then of its base classes until a factory
// answers; null hands the question on. The name match is what makes the static_cast valid.
QAccessibleInterface* factory(const QString& className, QObject* object) {
  if (className == QLatin1String(ChoiceBar::staticMetaObject.className()) && object && object->isWidgetType())
    return new ChoiceBarAccessible(static_cast<ChoiceBar*>(object));
  if (className == QLatin1String(MenuActionButton::staticMetaObject.className()) && object && object->isWidgetType())
    return new MenuActionButtonAccessible(static_cast<MenuActionButton*>(object));
  return nullptr;
}

}  // namespace

namespace Accessibility {

void install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(&factory);
}

// A state change event says which flag changed, not its new value, so listeners read that from the
// child's state: the bar must hold the new selection before this is called. Moving from 0 to 2
// sends two events; from -1 to 2, one.
void choiceMoved(ChoiceBar* bar, int before, int after) {
  if (!QAccessible::isActive()) return;
  QAccessible::State checked;
  checked.checked = true;
  for (int index : {before, after}) {
    if (index < 0) continue;
    QAccessibleStateChangeEvent event(bar, checked);
    // Segments have no QObject to address, so the event goes to the bar with the child's index.
    event.setChild(index);
    QAccessible::updateAccessibility(&event);
  }
}

}  // namespace Accessibility

}  // namespace quillbay::app::kit
