#pragma once

// Where the running program lives: agents must not be pointed at a copy that will vanish.
#include "core/support/Host.h"

#include <QString>

#include <filesystem>

namespace quillbay::app {

// True when the executable runs from a temporary mount: an AppImage, or a path under /tmp/,
// /var/tmp/ or /dev/shm/.
bool runsFromTemporaryMount(const std::filesystem::path& executable, bool appImage);

// Whether APPIMAGE is set in the host's environment (even empty).
bool runningAsAppImage(const quillbay::Host& host);

inline const QString temporaryMountRefusal =
    QStringLiteral("Mova o Quillbay para uma pasta permanente e abra-o de lá antes de conectar os agentes.");

}  // namespace quillbay::app
