#include "handlers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <memory>
#include <utility>

namespace kv {

namespace {

class TEventHook : public QObject {
public:
    TEventHook(TMainForm* form, QObject* owner, std::function<bool(QObject*, QEvent*)> handler, TWhileBusy whileBusy)
        : QObject(owner), form_(form), alive_(form->AliveFlag()), handler_(std::move(handler)), whileBusy_(whileBusy)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A hook sees every event of its object, most of them no command: it is passed over
        // without a word.
        if (!*alive_ || (whileBusy_ == TWhileBusy::Refused && form_->RunOrJobActive())) return false;
        bool swallow = false;
        Guarded(form_->Services(), [&] { swallow = handler_(watched, event); });
        return swallow;
    }

private:
    TMainForm* form_;
    std::shared_ptr<const bool> alive_;
    std::function<bool(QObject*, QEvent*)> handler_;
    TWhileBusy whileBusy_;
};

// What the user does with mouse, keys, wheel, pen, touch or a drop.
bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

// The input that asks for something (the rest follows it), answered with the refusal.
bool IsRequest(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::KeyPress
           || type == QEvent::Wheel || type == QEvent::ContextMenu || type == QEvent::Drop || type == QEvent::TabletPress
           || type == QEvent::TouchBegin;
}

// What a reader does in a text pane: scroll, place the cursor, select and copy, never change the
// text (the middle button pastes the selection, the context menu offers cut and paste).
bool IsReading(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::Wheel: return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        return mouse->button() != Qt::MiddleButton && !(mouse->buttons() & Qt::MiddleButton);
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll);
        }
    }
    default: return false;
    }
}

class TInputLock : public QObject {
public:
    explicit TInputLock(TMainForm* form) : form_(form)
    {
        const TControlRegistry& controls = form->Controls();
        usable_[0] = controls.Widget("stopbut");
        usable_[1] = controls.As<QTabWidget>("RMPages")->tabBar();
        usable_[2] = controls.As<QTabWidget>("OUTPages")->tabBar();
        panes_[0] = controls.Widget("lst");
        panes_[1] = controls.Widget("log");
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~TInputLock() override { QCoreApplication::instance()->removeEventFilter(this); }
    TInputLock(const TInputLock&) = delete;
    TInputLock& operator=(const TInputLock&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Input comes to a window first, which hands it to the control: the control decides.
        if (!IsUserInput(event->type()) || !watched->isWidgetType()) return false;
        const auto* target = static_cast<const QWidget*>(watched);
        if (Usable(target, event)) return false;
        if (IsRequest(event->type())) form_->RefuseWhileBusy();
        return true;
    }

private:
    bool Usable(const QWidget* target, const QEvent* event) const
    {
        // A dialog that something allowed meanwhile opened must be answerable.
        const QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && target->window() == modal) return true;
        for (const QWidget* w = target; w != nullptr; w = w->parentWidget()) {
            if (qobject_cast<const QScrollBar*>(w) != nullptr) return true;
            for (const QWidget* u : usable_)
                if (w == u) return true;
            for (const QWidget* p : panes_)
                if (w == p) return IsReading(event);
        }
        return false;
    }

    TMainForm* form_;
    // STOP and the tabs of the main and output pages, taken whole.
    const QWidget* usable_[3] = {};
    // The listing and the log, open to reading.
    const QWidget* panes_[2] = {};
};

}  // namespace

void ProcessEventsWithInputLocked(TMainForm* form, TPendingEvents pending)
{
    const TInputLock lock(form);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // A pass leaves what was posted during it for the next one.
    if (pending == TPendingEvents::WaitingAndPosted) QCoreApplication::sendPostedEvents();
}

void HookEvents(TMainForm* form, QObject* watched, std::function<bool(QObject*, QEvent*)> handler,
                TWhileBusy whileBusy)
{
    // The application outlives every window: a hook on it must go with its window.
    QObject* owner = watched == QCoreApplication::instance() ? static_cast<QObject*>(form) : watched;
    watched->installEventFilter(new TEventHook(form, owner, std::move(handler), whileBusy));
}

void OnMasterEvent(TMainForm* form, QWidget* control, TMasterEvent event, std::function<void()> handler)
{
    auto guarded = [form, handler = std::move(handler)] { GuardedCommand(form, handler); };
    auto* button = qobject_cast<QAbstractButton*>(control);
    auto* list = qobject_cast<QComboBox*>(control);
    if (event == TMasterEvent::Activated ? list == nullptr : button == nullptr)
        RaiseInternalError("no control for this event: " + control->objectName().toStdString());
    switch (event) {
    case TMasterEvent::Toggled: QObject::connect(button, &QAbstractButton::toggled, form, guarded); break;
    case TMasterEvent::Selected:
        QObject::connect(button, &QAbstractButton::toggled, form, [guarded](bool on) {
            if (on) guarded();
        });
        break;
    case TMasterEvent::Activated: QObject::connect(list, &QComboBox::activated, form, guarded); break;
    }
}

void OnCheckListClick(TMainForm* form, QListWidget* list, std::function<void(int)> handler)
{
    auto run = [form, list, handler = std::move(handler)](QListWidgetItem* item) {
        GuardedCommand(form, [&] { handler(list->row(item)); });
    };
    QObject::connect(list, &QListWidget::itemClicked, form, run);
    HookEvents(form, list, [list, run](QObject*, QEvent* event) {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Space && key->key() != Qt::Key_Select) || key->modifiers() != Qt::NoModifier)
            return false;
        QListWidgetItem* item = list->currentItem();
        if (item == nullptr || !(item->flags() & Qt::ItemIsUserCheckable) || !(item->flags() & Qt::ItemIsEnabled))
            return false;
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        run(item);
        return true;
    });
}

}  // namespace kv
