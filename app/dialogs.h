// The history dialog and the open-and-preview dialog. They exist from start-up on with their
// names; their contents come with the file history and the open dialog.
#pragma once

#include <QDialog>

#include "histform.h"

namespace kv {

class Topenform : public QDialog {
    Q_OBJECT
public:
    explicit Topenform(QWidget* parent = nullptr);
};

}  // namespace kv
