#pragma once

#include "core/store/Kind.h"
#include "core/support/WallClock.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillbay {

// One library item, a snapshot read from disk by ItemStore::load.
struct Item {
    Kind kind;
    std::string name;
    std::string title;
    std::string body;
    std::string summary;
    std::string version;
    std::vector<std::string> links;
    WallClock::time_point modified;  // WallClock::time_point::min() when the file system gives none

    std::string id() const;      // "memories/<name>"
    std::string source() const;  // the text the item's file would hold
    // Shared logins: the URL of a server whose body validates with a text "url" and no "tokenEnv"; else none.
    std::optional<std::string> oauthEndpoint() const;

    bool operator==(const Item&) const = default;
};

// Items shared rather than copied, in listing order (see ItemCache).
using ItemSnapshot = std::vector<std::shared_ptr<const Item>>;

}  // namespace quillbay
