#pragma once

#include "app/screens/item/DocumentState.h"
#include "core/store/Item.h"

#include <QWidget>

#include <vector>

class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace quillbay::app {

namespace kit {
class ChoiceBar;
}  // namespace kit
class Clock;
class CopyButton;
class Settings;
class TaskRunner;
class UrlOpener;

// The item page: a toolbar (reading or raw form, copy, more actions, edit), a header and the
// content of one memory, skill or server, drawn from its DocumentState. It never changes the library:
// every action is a signal for the main window. The owner makes a fresh page for each item and hands
// it what each reload brings.
class DocumentView : public QWidget {
  Q_OBJECT
public:
  // What the page needs of the application, each outliving it: the settings and the clock its state
  // is given, the task runner a skill's Markdown is parsed on and the browser its web links open in.
  struct Services {
    Settings& settings;
    TaskRunner& tasks;
    UrlOpener& opener;
    Clock& clock;
  };

  DocumentView(quillbay::Item item, std::vector<quillbay::Item> items, Services services, QWidget* parent = nullptr);

  DocumentState& state() { return *state_; }
  const quillbay::Item& item() const { return state_->item(); }
  // A newer copy of the same item and the memories its links and backlinks reach now: the page is
  // drawn again in place when either differs from what it shows.
  void follow(quillbay::Item item, std::vector<quillbay::Item> items) {
    state_->follow(std::move(item), std::move(items));
  }
  // The mode switch and the copy button.
  bool showsSource() const { return state_->showsSource(); }
  void setShowsSource(bool source) { state_->setShowsSource(source); }
  void copy() { state_->copy(); }

  // Parts, for pictures and tests.
  QWidget* content() const { return content_; }
  QWidget* references() const { return references_; }
  kit::ChoiceBar* modeSwitch() const { return modeSwitch_; }
  CopyButton* copyButton() const { return copyButton_; }
  QScrollArea* scrollArea() const { return scroll_; }

signals:
  void navigate(const quillbay::Item& memory);
  void edit();
  void reveal();
  void deleteRequested();
  void authenticate();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QWidget* makeToolbar();
  void refresh();
  void rebuild();
  void fadeIn();
  void showCopyState();
  QWidget* makeHeader();
  QWidget* makeContent();
  QWidget* makeReferences();

  DocumentState* state_;
  TaskRunner& tasks_;
  UrlOpener& opener_;
  unsigned drawn_ = 0;  // the state's revision the column shows
  bool drawnSource_ = false;
  kit::ChoiceBar* modeSwitch_ = nullptr;
  CopyButton* copyButton_ = nullptr;
  QToolButton* moreButton_ = nullptr;
  QPushButton* editButton_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* references_ = nullptr;
};

}  // namespace quillbay::app
