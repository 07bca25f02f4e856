// Calling into a module safely: a reactor's notification or a module's message handler that
// throws must not take the host down. The exception is reported on the command line and the
// notification of the others goes on.
#pragma once

#include <exception>
#include <functional>

namespace zun::cad {

// Runs `call`; an exception escaping it is reported and swallowed. False when one escaped.
bool DeliverSafely(const std::function<void()>& call);

template <typename Call>
bool Deliver(Call&& call) {
    return DeliverSafely(std::function<void()>(std::forward<Call>(call)));
}

}  // namespace zun::cad
