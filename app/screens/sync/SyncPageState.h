#pragma once

#include "app/support/TaskRunner.h"
#include "core/library/Library.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace quillbay::app {

class Settings;
class TaskRunner;

// The sync panel without widgets: the remote address as typed, the automatic-synchronisation setting,
// the last check and the one manual synchronisation, with the panel's texts. Lives on the main thread.
class SyncPageState : public QObject {
  Q_OBJECT
public:
  struct Services {
    Settings& settings;
    TaskRunner& tasks;
  };

  SyncPageState(quillbay::Library library, std::optional<QDateTime> lastChecked, std::optional<QString> issue,
                Services services, QObject* parent = nullptr);
  // A panel that goes away during its synchronisation hands the busy flag back.
  ~SyncPageState() override;

  static const QString automaticKey;       // "automaticSync"
  static const QString confirmationTitle;  // "Enviar e receber memórias, skills e MCPs, incluindo exclusões?"
  static const QString syncedText;         // "Biblioteca sincronizada."

  // Each showing of the panel: the recorded remote, read off the main thread, then the window's issue
  // as the notice. An address typed before the read ends stays, without the notice.
  void appear();
  bool reading() const { return reading_; }

  const QString& remote() const { return remote_; }
  // An edit of the address; it removes the notice.
  void setRemote(const QString& remote);
  // "Revisar sincronização…" needs an address that is not blank once trimmed.
  bool canReview() const;

  bool automaticSync() const;
  void setAutomaticSync(bool on);
  QString automaticExplanation() const;

  const std::optional<QDateTime>& lastChecked() const { return lastChecked_; }
  void setLastChecked(std::optional<QDateTime> moment);
  // "Última verificação às " and the time; none without a last check.
  std::optional<QString> lastCheckedLine() const;
  // Hour, minute and second in the window's locale (pt_BR: "14:05:09").
  static QString timeText(const QDateTime& moment);

  const std::optional<QString>& message() const { return message_; }
  bool success() const { return success_; }

  bool busy() const { return busy_; }
  void setBusy(bool busy);

  // "Sincronizar agora": the address exactly as typed, off the main thread.
  void sync();

signals:
  void changed();
  void busyChanged(bool busy);
  void didSync();

private:
  quillbay::Library library_;
  std::optional<QDateTime> lastChecked_;
  std::optional<QString> issue_;
  Services services_;

  QString remote_;
  std::optional<QString> message_;
  bool success_ = false;
  bool busy_ = false;
  bool syncing_ = false;
  bool reading_ = false;
  bool edited_ = false;  // the address was typed since the panel appeared
  TaskHandle read_;
};

}  // namespace quillbay::app
