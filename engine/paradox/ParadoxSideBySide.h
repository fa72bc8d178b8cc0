#pragma once

#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>

namespace tfx::paradox {

// Where a second thread pays for its start: distinct values worked one by one (folded, matched,
// their runs of alike keys ordered), and rows copied field by field (whole columns each).
constexpr std::size_t valuesWorthTwoThreads = 16384;
constexpr std::size_t rowsWorthTwoThreads = 65536;

// Runs `elsewhere` on a thread of its own while this thread runs `here`, and returns once both are
// done; when no thread can be had, this thread runs both. An exception either raises is raised
// again once both are done.
template <typename Elsewhere, typename Here> void runSideBySide(Elsewhere&& elsewhere, Here&& here)
{
    std::exception_ptr failure;
    {
        std::jthread thread;
        try {
            thread = std::jthread([&] {
                try {
                    elsewhere();
                } catch (...) {
                    failure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            elsewhere();
        }
        here();
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace tfx::paradox
