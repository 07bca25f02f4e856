// Safe calls into modules; see editor_deliver.h.
#include "platform/cad/editor_deliver.h"

#include <string>

#include "platform/cad/editor_core.h"

namespace zun::cad {

bool DeliverSafely(const std::function<void()>& call) {
    try {
        call();
        return true;
    } catch (const std::exception& error) {
        TheEditor().PrintLine("; error: a module failed: " + std::string(error.what()));
    } catch (...) {
        TheEditor().PrintLine("; error: a module failed");
    }
    return false;
}

}  // namespace zun::cad
