// Which option is offered while which other is chosen: each enabling handler of the model pages
// as one row of data (the handler's name, the controls whose events run it, and the controls it
// enables or disables in order, each step under its condition). The window's handlers and the
// tests read the same rows.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "controls.h"

namespace kv {

// The event of a master control that runs a handler.
enum class TMasterEvent {
    Toggled,    // a check box checked or unchecked, by the user or by code
    Selected,   // a radio button becoming selected, by the user or by code
    Activated,  // a list entry chosen by the user (a change made by code runs nothing)
};

enum class TTermKind {
    Checked,        // the check box is checked or the radio button selected
    NotChecked,
    IndexBelow,     // the list's selected item index is below Value
    IndexIs,        // the list's selected item index is Value
    DeveloperMode,  // the window's edition is 0
    DataSourceIs,   // the analysis record's data source code is Value
};

struct TTerm {
    TTermKind Kind;
    const char* Control = "";
    int Value = 0;
};

struct TEnablingStep {
    std::vector<const char*> Dependants;  // enabled exactly when every term holds, in this order
    std::vector<TTerm> Condition;         // empty: always holds
};

struct TRuleMaster {
    const char* Control;
    TMasterEvent Event;
};

struct TEnablingRule {
    const char* Handler;
    std::vector<TRuleMaster> Masters;
    std::vector<TEnablingStep> Steps;
};

const std::vector<TEnablingRule>& EnablingRules();
// The row of a handler; an unknown name is an internal error.
const TEnablingRule& EnablingRuleOf(std::string_view handler);

// What a condition reads besides the controls.
struct TRuleContext {
    const TControlRegistry* Controls;
    bool DeveloperMode;
    std::int32_t DataSource;
};

bool ConditionHolds(const std::vector<TTerm>& condition, const TRuleContext& context);
// Sets the enabled state of each dependant, step by step; values stay as they are.
void ApplyEnablingRule(const TEnablingRule& rule, const TRuleContext& context);

}  // namespace kv
