// The lists of the plot options as a run on the fixture record fills them: the items of the ICC
// and information plots, and the classes of the profile plot, every entry checked.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <cstdint>

#include "controls.h"
#include "rm_format.h"

namespace kv::snapshot {

inline void FillPlotFixtureLists(const TControlRegistry& controls, std::int32_t k, std::int32_t classes)
{
    auto* info = controls.As<QComboBox>("opt_infoitem");
    auto* items = controls.As<QListWidget>("opt_drawitem");
    auto* drawn = controls.As<QListWidget>("opt_drawclasses");
    info->clear();
    items->clear();
    drawn->clear();
    for (std::int32_t i = 1; i <= k; ++i) {
        info->addItem(Qs("I" + IntText(i)));
        AddCheckItem(items, "I" + IntText(i), true);
    }
    SelectItem(info, 0);
    for (std::int32_t c = 1; c <= classes; ++c) AddCheckItem(drawn, "Class " + IntText(c), true);
}

}  // namespace kv::snapshot
