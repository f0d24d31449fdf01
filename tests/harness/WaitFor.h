#pragma once

#include <chrono>
#include <thread>

// Polls until `condition` holds or `limit` has passed; returns whether it
// held. The bound is generous on purpose: tests must pass on a loaded machine.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
