// Library's shared logins, over LoginRouter.
#include "core/library/Library.h"

#include "core/agents/LoginRouter.h"
#include "core/agents/LoginRoutes.h"

namespace quillbay {

LoginRoutes Library::loginRoutes(const std::vector<Item>& items, const std::map<Agent, std::string>& paths) const {
    return LoginRouter(home_).routes(items, paths);
}

}  // namespace quillbay
