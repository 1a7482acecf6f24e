#include "app/kit/DesktopSettings.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include "app/kit/Motion.h"

namespace quillbay::app::kit {

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString schemeKey = QStringLiteral("color-scheme");
const QString gnomeGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

QVariant unwrap(QVariant value) {
  // A variant holding a variant holding 1 takes two passes to become 1; the limit of four bounds
  // the work on deeper nesting.
  for (int depth = 0; depth < 4 && value.userType() == qMetaTypeId<QDBusVariant>(); ++depth)
    value = qvariant_cast<QDBusVariant>(value).variant();
  return value;
}

// One setting through Read (ReadOne is newer and not on every portal).
QDBusMessage readCall(const QString& group, const QString& key) {
  QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
  call << group << key;
  return call;
}

std::optional<QVariant> answer(const QDBusMessage& reply) {
  // An error, a timeout included, or a reply without arguments gives none, so the callers keep
  // what they had.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  return reply.arguments().first();
}

}  // namespace

DesktopSettings& DesktopSettings::instance() {
  // Created on first use and never deleted, so no destructor runs at exit.
  static DesktopSettings* settings = new DesktopSettings;
  return *settings;
}

Scheme DesktopSettings::schemeFromPortal(const QVariant& value) {
  QVariant plain = unwrap(value);
  bool ok = false;
  uint scheme = plain.toUInt(&ok);
  // 1 is "prefer dark"; 0 (no preference) and 2 (prefer light) are light.
  return ok && scheme == 1 ? Scheme::dark : Scheme::light;
}

std::optional<bool> DesktopSettings::animationsFromPortal(const QVariant& value) {
  QVariant plain = unwrap(value);
  // Checked strictly, because toBool() would also turn numbers and strings into an answer.
  if (plain.userType() != QMetaType::Bool) return std::nullopt;
  return plain.toBool();
}

void DesktopSettings::start() {
  if (started_) return;
  // Set before the bus is tried, so a failed start is not repeated by a later call.
  started_ = true;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // Subscribed before the reads so that a change between the two is not missed, and before the
  // early return below so that it holds without a running portal.
  bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
              SLOT(onSettingChanged(QString, QString, QDBusVariant)));
  // Asking a portal that is not running would start one and wait for it: only ask a running one.
  if (!bus.interface() || !bus.interface()->isServiceRegistered(service)) return;
  // The scheme is waited for briefly, so the window does not open in the wrong one and then flip;
  // the animations setting can arrive later.
  if (auto value = answer(bus.call(readCall(appearanceGroup, schemeKey), QDBus::Block, 150)))
    scheme_ = schemeFromPortal(*value);
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(readCall(gnomeGroup, animationsKey)), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher* call) {
    if (auto value = answer(call->reply()))
      if (auto animations = animationsFromPortal(*value)) Motion::setDesktopReduced(!*animations);
    call->deleteLater();
  });
}

void DesktopSettings::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
  settingChanged(group, key, value.variant());
}

void DesktopSettings::settingChanged(const QString& group, const QString& key, const QVariant& value) {
  if (group == appearanceGroup && key == schemeKey) {
    Scheme scheme = schemeFromPortal(value);
    // A repeated value emits nothing.
    if (scheme == scheme_) return;
    scheme_ = scheme;
    emit colorSchemeChanged(scheme);
  } else if (group == gnomeGroup && key == animationsKey) {
    if (auto animations = animationsFromPortal(value)) Motion::setDesktopReduced(!*animations);
  }
}

}  // namespace quillbay::app::kit
