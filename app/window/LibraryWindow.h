#pragma once

#include "app/kit/Appearance.h"

#include <QWidget>

#include <memory>

namespace quillbay::app {

class LibraryView;
class LibraryViewState;
class Screens;
class Settings;
class UpdateSource;

// The window's content as the application runs it: the real services, the state on the user's
// library, the screens of this build and the view over them. It shows the list when first shown
// and reloads when the application comes back to the front.
class LibraryWindow : public QWidget {
  Q_OBJECT
public:
  LibraryWindow(Settings& settings, kit::Appearance appearance, QWidget* parent = nullptr);
  ~LibraryWindow() override;

  LibraryView& view() const { return *view_; }
  LibraryViewState& state() const { return *state_; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  struct Services;
  std::unique_ptr<Services> services_;
  std::unique_ptr<Screens> screens_;
  std::unique_ptr<LibraryViewState> state_;
  LibraryView* view_;
  bool shown_ = false;
};

}  // namespace quillbay::app
