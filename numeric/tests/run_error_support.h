#pragma once

#include <gtest/gtest.h>

#include "kv_core.h"

namespace kv {

// The kind of run error that f raises; a test failure when it raises none.
inline RunErrorKind KindOf(auto&& f)
{
    try {
        f();
    } catch (const ERunError& e) {
        return e.Kind();
    }
    ADD_FAILURE() << "no run error raised";
    return RunErrorKind::Internal;
}

}  // namespace kv
