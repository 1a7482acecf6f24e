/*
 * Gives each login state its Portuguese label and sorts the states by whether they count as logged
 * in and whether a login can be started.
 */
#include "core/agents/AuthenticationStatus.h"

namespace quillbay {

std::string_view label(AuthenticationStatus status) {
    switch (status) {
    case AuthenticationStatus::pending: return "Aplique em Agentes";
    case AuthenticationStatus::signedOut: return "Login necessário";
    case AuthenticationStatus::oauth: return "OAuth configurado";
    case AuthenticationStatus::connected: return "Conectado";
    case AuthenticationStatus::unknown: return "OAuth não informado";
    case AuthenticationStatus::unavailable: return "CLI não encontrada";
    case AuthenticationStatus::failed: return "Não foi possível verificar";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

bool isAuthenticated(AuthenticationStatus status) {
    return status == AuthenticationStatus::oauth || status == AuthenticationStatus::connected;
}

bool canLogin(AuthenticationStatus status) {
    // Authenticated states are included, so logging in again is possible; pending, unavailable and
    // failed are not.
    return status == AuthenticationStatus::signedOut || status == AuthenticationStatus::oauth ||
           status == AuthenticationStatus::connected || status == AuthenticationStatus::unknown;
}

}  // namespace quillbay
