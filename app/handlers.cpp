#include "handlers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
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

void OnMasterEvent(TMainForm* form, QWidget* control, TMasterEvent event, std::function<void()> handler)
{
    auto guarded = [form, handler = std::move(handler)] { Guarded(form->Services(), handler); };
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
        Guarded(form->Services(), [&] { handler(list->row(item)); });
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
