/*
 * Keeps each login status with its raw word and its Portuguese label in one table, which serves
 * lookups in both directions.
 */
#include "core/agents/GatewayLoginStatus.h"

#include <array>
#include <cstddef>

namespace quillbay {

namespace {

struct StatusText {
    GatewayLoginStatus status;
    std::string_view raw;
    std::string_view label;
};

// Rows must stay in the order of the enum, since textsOf uses the case's number as the index:
// expired is 2 and finds the third row. A new case needs its row here and a larger array size.
constexpr std::array<StatusText, 4> statusTexts{{
    {GatewayLoginStatus::disconnected, "disconnected", "Sem login compartilhado"},
    {GatewayLoginStatus::connected, "connected", "Login salvo"},
    {GatewayLoginStatus::expired, "expired", "Expirado · renovação automática no próximo uso, se disponível"},
    {GatewayLoginStatus::inactive, "inactive", "Configuração alterada · entre novamente"},
}};

const StatusText& textsOf(GatewayLoginStatus status) { return statusTexts[static_cast<std::size_t>(status)]; }

}  // namespace

std::string_view rawValue(GatewayLoginStatus status) { return textsOf(status).raw; }

std::optional<GatewayLoginStatus> gatewayLoginStatus(std::string_view raw) {
    // Exact, case-sensitive match; an unknown word gives none, which GatewayAuthentication turns
    // into a failure.
    for (const StatusText& texts : statusTexts)
        if (texts.raw == raw) return texts.status;
    return std::nullopt;
}

std::string_view label(GatewayLoginStatus status) { return textsOf(status).label; }

}  // namespace quillbay
