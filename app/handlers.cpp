#include "handlers.h"

#include <QEvent>
#include <utility>

namespace kv {

namespace {

class TEventHook : public QObject {
public:
    TEventHook(TMainForm* form, QObject* watched, std::function<bool(QEvent*)> handler)
        : QObject(watched), form_(form), handler_(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        bool swallow = false;
        Guarded(form_->Services(), [&] { swallow = handler_(event); });
        return swallow;
    }

private:
    TMainForm* form_;
    std::function<bool(QEvent*)> handler_;
};

}  // namespace

void HookEvents(TMainForm* form, QObject* watched, std::function<bool(QEvent*)> handler)
{
    watched->installEventFilter(new TEventHook(form, watched, std::move(handler)));
}

}  // namespace kv
