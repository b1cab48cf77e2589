#include "handlers.h"

#include <QEvent>
#include <memory>
#include <utility>

namespace kv {

namespace {

class TEventHook : public QObject {
public:
    TEventHook(TMainForm* form, QObject* watched, std::function<bool(QEvent*)> handler)
        : QObject(watched), form_(form), alive_(form->AliveFlag()), handler_(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!*alive_) return false;
        bool swallow = false;
        Guarded(form_->Services(), [&] { swallow = handler_(event); });
        return swallow;
    }

private:
    TMainForm* form_;
    std::shared_ptr<const bool> alive_;
    std::function<bool(QEvent*)> handler_;
};

}  // namespace

void HookEvents(TMainForm* form, QObject* watched, std::function<bool(QEvent*)> handler)
{
    watched->installEventFilter(new TEventHook(form, watched, std::move(handler)));
}

}  // namespace kv
