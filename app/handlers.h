// Connecting a control's signal to a handler of the main window so that no exception leaves the
// slot: the message that the toolkit would have shown goes through the prompt service.
#pragma once

#include <QAbstractButton>
#include <QEvent>
#include <exception>
#include <functional>
#include <utility>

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

// While a run or job processes its pending events, the record, the data set, the variable lists,
// the options a run reads and the plot list are the run's: a command of the window is refused then,
// with the text of RefuseWhileBusy, unless it is connected as allowed (STOP, or a redraw that only
// reads). The window's input lock (ProcessPendingEvents) keeps the user's clicks and keys away from
// the controls meanwhile; this keeps away what still reaches a handler, such as a queued click, a
// queued check or a button pressed by code, and HookEvents keeps it away from the hooks on events.
enum class TWhileBusy { Refused, Allowed };

// Runs a command of the window, guarded as a slot is, unless it is refused because the window is
// busy.
template <class F>
void GuardedCommand(TMainForm* form, F&& handler, TWhileBusy whileBusy = TWhileBusy::Refused)
{
    if (whileBusy == TWhileBusy::Refused && form->RefuseWhileBusy()) return;
    Guarded(form->Services(), std::forward<F>(handler));
}

// The slot of a signal: runs a handler of the window as a command.
inline auto GuardedSlot(TMainForm* form, void (TMainForm::*handler)(), TWhileBusy whileBusy = TWhileBusy::Refused)
{
    return [form, handler, whileBusy] { GuardedCommand(form, [form, handler] { (form->*handler)(); }, whileBusy); };
}

// A button's click runs a handler of the window as a command.
inline void OnClick(TMainForm* form, QAbstractButton* button, void (TMainForm::*handler)(),
                    TWhileBusy whileBusy = TWhileBusy::Refused)
{
    QObject::connect(button, &QAbstractButton::clicked, form, GuardedSlot(form, handler, whileBusy));
}

// Which events a pass of ProcessEventsWithInputLocked takes: those waiting when it starts (a
// message-processing point), or those and the ones posted while they are handled (the end of a run
// or job, after which nothing of its time may be left waiting).
enum class TPendingEvents { Waiting, WaitingAndPosted };

// Processes the pending events of the program with the user's input locked out of the window's
// controls, as a run or job does at its message-processing points: clicks, keys, the wheel and drops
// reach only STOP, the scroll bars, the tabs of the main and output pages, the listing and the log
// for reading (scrolling, selecting, copying), and a dialog opened meanwhile. Any other input is
// dropped, and a press or key writes the refusal of RefuseWhileBusy to the status bar.
void ProcessEventsWithInputLocked(TMainForm* form, TPendingEvents pending = TPendingEvents::Waiting);

// Runs handler on every event of watched before watched itself sees it, guarded as a slot is;
// true swallows the event. The hook goes with watched (with the window when watched is the
// application) and does nothing once the window is being destroyed. From the start of a run or
// job to its end, not only while it processes its pending events, a hook runs only when it is
// allowed (one that changes nothing a run uses): what reaches it then comes without the user's
// input (the run's own page switches, a focus moved by a page that a tab brought back, a posted
// event), and the event goes on to watched as if there were no hook. Nothing is made up
// afterwards: the record, the options and the lists stay as the run or job left them.
void HookEvents(TMainForm* form, QObject* watched, std::function<bool(QObject* watched, QEvent* event)> handler,
                TWhileBusy whileBusy = TWhileBusy::Refused);

// The event of a master control of a handler's row runs the handler as a command: a check box
// toggled, a radio button selected, a list entry chosen by the user.
void OnMasterEvent(TMainForm* form, QWidget* control, TMasterEvent event, std::function<void()> handler);

// A click on an entry of a check list runs handler with the entry's index as a command; so does the
// space key on the current entry, which toggles its check mark first as a click on the box does.
void OnCheckListClick(TMainForm* form, QListWidget* list, std::function<void(int)> handler);

}  // namespace kv
