// Connecting a control's signal to a handler of the main window so that no exception leaves the
// slot: the message that the toolkit would have shown goes through the prompt service.
#pragma once

#include <QAbstractButton>
#include <QEvent>
#include <exception>
#include <functional>

#include "mainform.h"
#include "options_rules.h"

class QListWidget;

namespace kv {

template <class F>
void Guarded(const TServices& services, F&& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        if (services.Prompts != nullptr) services.Prompts->ShowMessage(UserMessageOf(e));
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

// Runs handler on every event of watched before watched itself sees it, guarded as a slot is;
// true swallows the event. The hook goes with watched (with the window when watched is the
// application) and does nothing once the window is being destroyed.
void HookEvents(TMainForm* form, QObject* watched, std::function<bool(QObject* watched, QEvent* event)> handler);

// The event of a master control of a handler's row runs the handler, guarded: a check box toggled,
// a radio button selected, a list entry chosen by the user.
void OnMasterEvent(TMainForm* form, QWidget* control, TMasterEvent event, std::function<void()> handler);

// A click on an entry of a check list runs handler with the entry's index, guarded; so does the
// space key on the current entry, which toggles its check mark first as a click on the box does.
void OnCheckListClick(TMainForm* form, QListWidget* list, std::function<void(int)> handler);

}  // namespace kv
