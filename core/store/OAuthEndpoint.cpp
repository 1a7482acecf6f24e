#include "core/store/Item.h"

#include "core/store/ServerConfig.h"
#include "core/support/Failure.h"

namespace quillbay {

std::optional<std::string> Item::oauthEndpoint() const {
    if (kind != Kind::mcps) return std::nullopt;
    nlohmann::json config;
    try {
        config = serverConfig(body);
    } catch (const Failure&) {
        return std::nullopt;  // a definition that does not validate takes part in no login
    } catch (const JsonSyntaxError&) {
        return std::nullopt;
    }
    if (config.contains("tokenEnv")) return std::nullopt;
    auto url = config.find("url");
    if (url == config.end() || !url->is_string()) return std::nullopt;
    return url->get<std::string>();
}

}  // namespace quillbay
