// The entries of the window's check lists (usevarlist, LRCritList, the Martin-Löf lists,
// exportlist) and the texts the variable lists show.
#pragma once

#include <string>

class QListWidget;

namespace kv {

// The name, followed by " (" + label + ")" when there is a label.
std::string DisplayName(const std::string& name, const std::string& label);

// Appends an entry with a check box.
void AddCheckEntry(QListWidget* list, const std::string& text, bool checked = false);
bool EntryChecked(const QListWidget* list, int index);
void SetEntryChecked(QListWidget* list, int index, bool checked);
// A disabled entry cannot be checked by the user; code still can.
bool EntryEnabled(const QListWidget* list, int index);
void SetEntryEnabled(QListWidget* list, int index, bool enabled);
// An entry of a string variable: it stays disabled whatever the weight.
void MarkStringEntry(QListWidget* list, int index);
bool IsStringEntry(const QListWidget* list, int index);

}  // namespace kv
