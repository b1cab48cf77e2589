/*
 * Gives an otherwise plain dialog its object name and window title.
 */
#include "dialogs.h"

namespace kv {

Topenform::Topenform(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("openform"));
    setWindowTitle(QStringLiteral("Open data file"));
}

}  // namespace kv
