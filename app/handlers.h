// Connecting a control's signal to a handler of the main window so that no exception leaves the
// slot: the message that the toolkit would have shown goes through the prompt service.
#pragma once

#include <exception>

#include "mainform.h"

namespace kv {

template <class F>
void Guarded(const TServices& services, F&& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        if (services.Prompts != nullptr) services.Prompts->ShowMessage(e.what());
    }
}

// The slot of a signal: runs a handler of the window, guarded.
inline auto GuardedSlot(TMainForm* form, void (TMainForm::*handler)())
{
    return [form, handler] { Guarded(form->Services(), [form, handler] { (form->*handler)(); }); };
}

}  // namespace kv
