#pragma once

#include "app/kit/Appearance.h"
#include "app/window/Page.h"

#include <QPushButton>
#include <QWidget>

#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QToolButton;

namespace quillbay::app {

namespace kit {
class ChoiceBar;
class Spinner;
}  // namespace kit

// One row of the sidebar: symbol, title, count (hidden below 1) and, on the synchronisation row
// during a check, a mini spinner.
class SidebarRow : public QPushButton {
  Q_OBJECT
public:
  SidebarRow(Page page, const QString& symbol, QWidget* parent = nullptr);

  const Page& page() const { return page_; }
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  void setSymbol(const QString& symbol, bool accent);
  QString symbolName() const { return symbol_; }
  bool symbolAccented() const { return accent_; }
  void setCount(std::optional<long long> count);
  QString countText() const;
  void setSpinning(bool spinning);
  bool isSpinning() const;

private:
  void recolour();

  Page page_;
  QString symbol_;
  bool accent_ = false;
  bool selected_ = false;
  QLabel* icon_;
  QLabel* title_;
  QLabel* count_;
  kit::Spinner* spinner_;
};

// The sidebar: brand header, the library and integration rows, and the footer with the update
// button (only while an update is announced), the library folder and the appearance chooser.
class Sidebar : public QWidget {
  Q_OBJECT
public:
  explicit Sidebar(const QString& libraryFolder, QWidget* parent = nullptr);

  void setPage(const Page& page);
  void setCounts(long long memories, long long skills, long long servers);
  void setWorking(bool working);  // no row responds
  void setSyncing(bool syncing);
  void setSyncIssue(const std::optional<QString>& issue);
  void setAppearance(kit::Appearance appearance);
  // The update button: shown while `version` holds one, enabled as told.
  void setUpdate(const std::optional<QString>& version, bool enabled);

  const std::vector<SidebarRow*>& rows() const { return rows_; }
  SidebarRow* row(const Page& page) const;
  QWidget* rowList() const { return list_; }
  QAbstractButton* libraryButton() const { return library_; }
  QPushButton* updateButton() const { return update_; }
  kit::ChoiceBar* appearanceChooser() const { return chooser_; }

signals:
  void pageRequested(const Page& page);
  void libraryFolderRequested();
  void appearanceChosen(kit::Appearance appearance);
  void updateRequested();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QWidget* sectionTitle(const QString& title);
  void recolour();

  QWidget* list_;
  std::vector<SidebarRow*> rows_;
  SidebarRow* syncRow_ = nullptr;
  QPushButton* update_;
  QAbstractButton* library_;
  QLabel* libraryIcon_;
  QLabel* libraryArrow_;
  QLabel* appearanceLabel_;
  kit::ChoiceBar* chooser_;
  std::vector<QLabel*> sectionTitles_;
  kit::Appearance appearance_ = kit::Appearance::system;
  bool syncing_ = false;
  std::optional<QString> syncIssue_;
};

}  // namespace quillbay::app
