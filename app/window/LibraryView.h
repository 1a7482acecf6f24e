#pragma once

#include "app/kit/Appearance.h"
#include "app/window/Page.h"
#include "core/store/Item.h"
#include "core/store/Kind.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QSplitter;
class QStackedWidget;

namespace quillbay::app {

class DetailColumn;
class ItemListColumn;
class ItemListState;
class LibraryViewState;
class NavigationState;
class Screens;
class Sidebar;
class SyncStatusState;
namespace kit {
class Veil;
}  // namespace kit

// What the sidebar footer needs of the update layer; absent outside a distribution build.
class UpdateSource {
public:
  virtual ~UpdateSource() = default;
  virtual std::optional<QString> availableVersion() const = 0;
  virtual bool canCheck() const = 0;
  virtual void checkForUpdates() = 0;
};

// The main window's content: the sidebar and the detail column; on a library page the item list and
// the item detail, elsewhere the page's screen. Everything it shows is read from the state, and
// every action goes back to it; the screens come from the seam.
class LibraryView : public QWidget {
  Q_OBJECT
public:
  struct Options {
    QString libraryFolder;  // shown by the footer's tooltip
    kit::Appearance appearance = kit::Appearance::system;
  };

  LibraryView(LibraryViewState& state, Screens& screens, Options options, QWidget* parent = nullptr);
  ~LibraryView() override;

  // The update layer, in a distribution build; `changed` is to be called whenever it changes.
  void setUpdates(UpdateSource* updates);
  void updatesChanged();
  void setAppearance(kit::Appearance appearance);

  // Parts, for the shell's tests and the screenshots.
  Sidebar* sidebar() const { return sidebar_; }
  ItemListColumn* list() const { return list_; }
  DetailColumn* detail() const { return detail_; }
  QSplitter* librarySplit() const { return split_; }
  QWidget* integration() const { return screen_; }
  QDialog* sheet() const { return sheet_; }
  QMessageBox* problemAlert() const { return problem_; }
  QMessageBox* deletionDialog() const { return deletion_; }
  QMessageBox* discardDialog() const { return discard_; }
  QWidget* importCard() const { return importCard_; }
  kit::Veil* pageFade() const { return fade_; }

signals:
  void appearanceChosen(kit::Appearance appearance);

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildLibraryPage();
  void connectState();

  void pageChanged();
  void itemsChanged();
  void rowsChanged();
  void selectionChanged();
  void busyChanged();
  void syncChanged();
  void showDetail();
  void showIntegration();
  void dropScreen();
  void fadeIn();
  void applySplit();
  void updateTitle();
  void updateUpdateButton();

  void panelChanged();
  void deletionChanged();
  void problemChanged();
  void pendingChanged();

  const quillbay::Item* selectedRow() const;

  LibraryViewState& state_;
  // The parts of the state, as the view reads them.
  NavigationState& navigation_;
  ItemListState& itemList_;
  SyncStatusState& sync_;
  Screens& screens_;
  Options options_;
  UpdateSource* updates_ = nullptr;

  std::shared_ptr<const std::vector<quillbay::Item>> snapshot_;  // the loaded items as the list shows them
  std::vector<std::size_t> rows_;                                // visible rows, indices into snapshot_
  std::optional<quillbay::Kind> rowsKind_;
  std::optional<quillbay::Item> pageItem_;   // the item the item page was built with
  std::vector<quillbay::Item> pageRelated_;  // the memories its links and backlinks reached

  QSplitter* root_;
  Sidebar* sidebar_;
  QStackedWidget* content_;
  QWidget* libraryPage_;
  QSplitter* split_;
  ItemListColumn* list_;
  DetailColumn* detail_;
  QWidget* integrationHost_;
  QPointer<QWidget> screen_;
  std::optional<Page> shownPage_;
  int wantedListWidth_ = 302;
  kit::Veil* fade_;
  QWidget* importCard_;

  QPointer<QDialog> sheet_;
  QPointer<QMessageBox> problem_;
  QPointer<QMessageBox> deletion_;
  QPointer<QMessageBox> discard_;
};

}  // namespace quillbay::app
