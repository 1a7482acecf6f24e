#pragma once

// Which OAuth servers each agent reaches through the gateway's shared login, and which it logs in to by itself.
#include "core/agents/Agent.h"
#include "core/agents/LoginRoutes.h"
#include "core/store/Item.h"
#include "core/store/LibraryHome.h"

#include <map>
#include <string>
#include <vector>

namespace quillbay {

class LoginRouter {
public:
    explicit LoginRouter(LibraryHome library) : library_(std::move(library)) {}

    // Under the lock: for each OAuth server among `items`, the agents sharing the gateway's login and the
    // agents logging in by themselves. `paths` holds the gateway tool path remembered per agent.
    LoginRoutes routes(const std::vector<Item>& items, const std::map<Agent, std::string>& paths) const;

private:
    LibraryHome library_;
};

}  // namespace quillbay
