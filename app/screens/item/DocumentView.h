#pragma once

#include "screens/item/CopyFeedback.h"
#include "store/Item.h"

#include <QWidget>

#include <vector>

class ChoiceBar;
class Clock;
class CopyButton;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class Settings;
class TaskRunner;
class UrlOpener;

// The item page: a toolbar (reading or raw form, copy, more actions, edit), a header and the
// content of one memory, skill or server. It never changes the library: every action is a signal
// for the main window. Which form a kind shows is the setting DocumentState names, shared by every
// item of that kind. The owner makes a fresh page for each item and hands it what each reload brings.
class DocumentView : public QWidget {
  Q_OBJECT
public:
  // What the page needs of the application, each outliving it: the settings that hold each kind's
  // form, the task runner a skill's Markdown is parsed on, the browser its web links open in and the
  // clock that ends the copy feedback.
  struct Services {
    Settings& settings;
    TaskRunner& tasks;
    UrlOpener& opener;
    Clock& clock;
  };

  DocumentView(quillbay::Item item, std::vector<quillbay::Item> items, Services services, QWidget* parent = nullptr);

  const quillbay::Item& item() const { return item_; }
  // A newer copy of the same item and the memories its links and backlinks reach now: the page is
  // drawn again when either differs from what it shows, and keeps its own state.
  void follow(quillbay::Item item, std::vector<quillbay::Item> items);
  // The kind flag: true shows the raw file.
  bool showsSource() const;
  void setShowsSource(bool source);
  // Writes the item's file text to the clipboard; `copied` follows whether that worked.
  void copy();
  const CopyFeedback& feedback() const { return feedback_; }

  // Parts, for pictures and tests.
  QWidget* content() const { return content_; }
  QWidget* references() const { return references_; }
  ChoiceBar* modeSwitch() const { return modeSwitch_; }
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
  void rebuild();
  void fadeIn();
  void showCopyState();
  QWidget* makeHeader();
  QWidget* makeContent();
  QWidget* makeReferences();

  quillbay::Item item_;
  std::vector<quillbay::Item> items_;
  Services services_;
  CopyFeedback feedback_;
  ChoiceBar* modeSwitch_ = nullptr;
  CopyButton* copyButton_ = nullptr;
  QToolButton* moreButton_ = nullptr;
  QPushButton* editButton_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* references_ = nullptr;
};
