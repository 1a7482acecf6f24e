#pragma once

#include "app/screens/sync/SyncPageState.h"

#include <QDialog>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace quillbay::app {

namespace kit {
class Notice;
class ProgressLine;
class ToneLabel;
class Switch;
}  // namespace kit

// The confirmation before a manual synchronisation: the question, then the address exactly as typed.
class SyncConfirmation : public QDialog {
  Q_OBJECT
public:
  SyncConfirmation(const QString& remote, QWidget* parent);
  QPushButton* syncButton() const { return sync_; }
  QPushButton* cancelButton() const { return cancel_; }
  QString message() const;

private:
  QPushButton* sync_;
  QPushButton* cancel_;
  kit::ToneLabel* message_;
};

// The synchronisation page: the remote address, the automatic-synchronisation switch (the setting
// "automaticSync"), the last check and a synchronisation by hand after confirmation.
class SyncView : public QWidget {
  Q_OBJECT
public:
  SyncView(quillbay::Library library, std::optional<QDateTime> lastChecked, std::optional<QString> issue, bool busy,
           SyncPageState::Services services, QWidget* parent = nullptr);

  bool busy() const { return state_->busy(); }
  void setBusy(bool busy) { state_->setBusy(busy); }
  void setLastChecked(std::optional<QDateTime> moment) { state_->setLastChecked(std::move(moment)); }

  SyncPageState& state() { return *state_; }
  // "Revisar sincronização…": opens the confirmation (window-modal); none while it is not shown.
  void review();
  SyncConfirmation* confirmation() const { return confirmation_; }

signals:
  void busyChanged(bool busy);
  void didSync();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void refresh();

  SyncPageState* state_;
  QWidget* stack_;
  QLineEdit* remote_;
  kit::Switch* automatic_;
  kit::ToneLabel* explanation_;
  kit::ToneLabel* lastChecked_;
  kit::Notice* notice_;
  kit::ProgressLine* progress_;
  QPushButton* review_;
  SyncConfirmation* confirmation_ = nullptr;
};

}  // namespace quillbay::app
