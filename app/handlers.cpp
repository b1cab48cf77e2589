#include "handlers.h"

#include <QCoreApplication>
#include <QEvent>
#include <memory>
#include <utility>

namespace kv {

namespace {

class TEventHook : public QObject {
public:
    TEventHook(TMainForm* form, QObject* owner, std::function<bool(QObject*, QEvent*)> handler)
        : QObject(owner), form_(form), alive_(form->AliveFlag()), handler_(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!*alive_) return false;
        bool swallow = false;
        Guarded(form_->Services(), [&] { swallow = handler_(watched, event); });
        return swallow;
    }

private:
    TMainForm* form_;
    std::shared_ptr<const bool> alive_;
    std::function<bool(QObject*, QEvent*)> handler_;
};

}  // namespace

void HookEvents(TMainForm* form, QObject* watched, std::function<bool(QObject*, QEvent*)> handler)
{
    // The application outlives every window: a hook on it must go with its window.
    QObject* owner = watched == QCoreApplication::instance() ? static_cast<QObject*>(form) : watched;
    watched->installEventFilter(new TEventHook(form, owner, std::move(handler)));
}

}  // namespace kv
