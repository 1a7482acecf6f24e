#include "app/screens/sync/SyncPageState.h"

#include "app/support/Settings.h"
#include "app/support/TaskRunner.h"
#include "core/support/Format.h"

#include <chrono>
#include <memory>
#include <utility>

namespace quillbay::app {

const QString SyncPageState::automaticKey = QStringLiteral("automaticSync");
const QString SyncPageState::confirmationTitle =
    QStringLiteral("Enviar e receber memórias, skills e MCPs, incluindo exclusões?");
const QString SyncPageState::syncedText = QStringLiteral("Biblioteca sincronizada.");

SyncPageState::SyncPageState(Library library, std::optional<QDateTime> lastChecked, std::optional<QString> issue,
                             Services services, QObject* parent)
    : QObject(parent),
      library_(std::move(library)),
      lastChecked_(std::move(lastChecked)),
      issue_(std::move(issue)),
      services_(services) {
  connect(&services_.settings, &Settings::changed, this, [this](const QString& key) {
    if (key == automaticKey) emit changed();
  });
}

SyncPageState::~SyncPageState() {
  if (syncing_) emit busyChanged(false);
}

void SyncPageState::appear() {
  read_.cancel();
  reading_ = true;
  edited_ = false;
  read_ = services_.tasks.run(
      this, [library = library_](std::stop_token) { return library.remote(); },
      [this](const std::string& remote) {
        reading_ = false;
        if (!edited_) {
          remote_ = QString::fromStdString(remote);
          message_ = issue_;
        }
        emit changed();
      },
      [this](const QString& error) {
        reading_ = false;
        if (!edited_) message_ = error;
        emit changed();
      });
}

void SyncPageState::setRemote(const QString& remote) {
  edited_ = true;
  remote_ = remote;
  message_.reset();
  emit changed();
}

bool SyncPageState::canReview() const { return !remote_.trimmed().isEmpty(); }

bool SyncPageState::automaticSync() const { return services_.settings.flag(automaticKey, false); }

void SyncPageState::setAutomaticSync(bool on) { services_.settings.setValue(automaticKey, on); }

QString SyncPageState::automaticExplanation() const {
  return automaticSync() ? QStringLiteral("Após a primeira sincronização, o app aberto envia mudanças e verifica o "
                                          "remoto a cada minuto. Inclui exclusões.")
                         : QStringLiteral("Revise e confirme cada sincronização para enviar e receber mudanças, "
                                          "inclusive exclusões.");
}

void SyncPageState::setLastChecked(std::optional<QDateTime> moment) {
  lastChecked_ = std::move(moment);
  emit changed();
}

std::optional<QString> SyncPageState::lastCheckedLine() const {
  if (!lastChecked_) return std::nullopt;
  return QStringLiteral("Última verificação às ") + timeText(*lastChecked_);
}

QString SyncPageState::timeText(const QDateTime& moment) {
  std::chrono::system_clock::time_point at{std::chrono::milliseconds(moment.toMSecsSinceEpoch())};
  return QString::fromStdString(quillbay::format::date(at, "jmmss", "pt_BR"));
}

void SyncPageState::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  emit busyChanged(busy);
  emit changed();
}

void SyncPageState::sync() {
  if (busy_) return;
  syncing_ = true;
  setBusy(true);
  message_.reset();
  success_ = false;
  emit changed();
  const std::string remote = remote_.toStdString();
  services_.tasks.run(
      this, [library = library_, remote](std::stop_token) { library.sync(remote); },
      [this] {
        syncing_ = false;
        success_ = true;
        message_ = syncedText;
        const auto at = std::chrono::time_point_cast<std::chrono::milliseconds>(library_.host().now());
        lastChecked_ = QDateTime::fromMSecsSinceEpoch(at.time_since_epoch().count());
        emit didSync();
        setBusy(false);
        emit changed();
      },
      [this](const QString& error) {
        syncing_ = false;
        message_ = error;
        setBusy(false);
        emit changed();
      });
}

}  // namespace quillbay::app
