#pragma once
// What a library export answers when a failure reaches it: the failure record's own code, and
// E_OUTOFMEMORY only for an allocation that failed; anything else is E_UNEXPECTED. Nothing
// crosses the boundary.

#include "CQzvException.h"

#include <cstdint>
#include <exception>

template <typename F>
std::int32_t ResultOfCall(F &&f) noexcept
{
    try {
        return f();
    } catch (const std::exception &e) {
        return HResultFromException(e);
    } catch (...) {
        return wincode::E_UNEXPECTED_;
    }
}
