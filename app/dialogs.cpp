#include "dialogs.h"

namespace kv {

THistForm::THistForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HistForm"));
    setWindowTitle(QStringLiteral("File history"));
}

Topenform::Topenform(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("openform"));
    setWindowTitle(QStringLiteral("Open data file"));
}

}  // namespace kv
