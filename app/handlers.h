// Connecting a control's signal to a handler of the main window so that no exception leaves the
// slot: the message that the toolkit would have shown goes through the prompt service.
#pragma once

#include <QAbstractButton>
#include <QEvent>
#include <exception>
#include <functional>
#include <utility>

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

// A button's click runs a handler of the window, guarded.
inline void OnClick(TMainForm* form, QAbstractButton* button, void (TMainForm::*handler)())
{
    QObject::connect(button, &QAbstractButton::clicked, form, GuardedSlot(form, handler));
}

// An event filter made of a function: watched and event in, true to consume the event. An
// exception from the function is shown as a slot's would be, and the event then goes on.
class TEventHook : public QObject {
public:
    using THook = std::function<bool(QObject* watched, QEvent* event)>;
    // The hook sees the events sent while the window is being destroyed too: it keeps its own
    // copy of the services and must look at the window only for the events it handles.
    TEventHook(TMainForm* form, THook hook) : QObject(form), services_(form->Services()), hook_(std::move(hook)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        bool consumed = false;
        Guarded(services_, [&] { consumed = hook_(watched, event); });
        return consumed;
    }

private:
    TServices services_;
    THook hook_;
};

// Runs hook on the events of watched before watched sees them; the hook lives with the form.
inline void InstallEventHook(TMainForm* form, QObject* watched, TEventHook::THook hook)
{
    watched->installEventFilter(new TEventHook(form, std::move(hook)));
}

}  // namespace kv
