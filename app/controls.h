// The window's controls: one registry from objectName to widget, shared by the window, the job
// language and the tests, and a small declarative builder that creates a page's controls one line
// each (name, caption, initial state, hint, developer-only mark, ...).
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QBoxLayout;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QLabel;
class QTabWidget;

namespace kv {

enum class TControlKind {
    PageControl,  // QTabWidget
    Page,         // a tab sheet of a page control
    Panel,        // QLabel showing a caption or a value, or a QFrame holding further controls
    Group,        // QGroupBox
    Label,        // QLabel
    CheckBox,     // QCheckBox
    RadioButton,  // QRadioButton
    EditBox,      // QLineEdit
    ComboBox,     // QComboBox: the drop-down "list box", pick-only or editable
    CheckList,    // QListWidget whose items carry check marks
    ListBox,      // QListWidget
    Grid,         // QTableWidget, row 0 and column 0 counted as cells
    Button,       // QPushButton or QToolButton
    Memo,         // QPlainTextEdit
    Image,        // QLabel showing a picture, or the plot page's drawing surface
    Splitter,     // QSplitter
    ProgressBar,  // QProgressBar
    Tree          // QTreeView: a folder tree
};

struct TControlEntry {
    QWidget* Widget = nullptr;
    TControlKind Kind = TControlKind::Panel;
    bool DeveloperOnly = false;
    QLabel* Caption = nullptr;  // the label in front of an edit box, list or value panel
};

// Controls by objectName, in the order of their declaration. The registry does not own the
// widgets (their Qt parents do).
class TControlRegistry {
public:
    // A second control of the same name, or one without a name, is a programming error.
    TControlEntry& Add(QWidget* widget, TControlKind kind);
    const TControlEntry* Find(std::string_view name) const;  // nullptr when unknown
    TControlEntry& Entry(std::string_view name);              // unknown: internal run error
    const TControlEntry& Entry(std::string_view name) const;
    QWidget* Widget(std::string_view name) const { return Entry(name).Widget; }
    // The control as its Qt class; an unknown name or another class is an internal run error.
    template <class T>
    T* As(std::string_view name) const
    {
        T* w = qobject_cast<T*>(Widget(name));
        if (w == nullptr) WrongClass(name);
        return w;
    }
    const std::vector<std::string>& Names() const { return order_; }
    std::vector<std::string> DeveloperOnlyNames() const;

private:
    [[noreturn]] static void WrongClass(std::string_view name);
    std::vector<std::string> order_;
    std::unordered_map<std::string, TControlEntry> entries_;
};

QString Qs(std::string_view s);     // UTF-8 to QString
// A caption as a button, check box, group or tab shows it: "&" marks no shortcut key.
QString CaptionText(std::string_view s);
std::string Ss(const QString& s);   // QString to UTF-8

// Shows or hides a control; for a tab sheet its tab is shown or hidden.
void SetShown(QWidget* w, bool shown);
// Whether the control itself is shown (its own flag, or its tab for a tab sheet), whatever its
// parents do.
bool IsShown(const QWidget* w);
// The page control that holds a tab sheet, or nullptr.
QTabWidget* PageControlOf(const QWidget* page);
// Makes page the active page of its page control with the control's signals blocked, so that a
// page switch made by code runs no change handler.
void ShowPage(QWidget* page);

// A colour panel shows its colour as its background, and the plots take the colour from there.
void SetPanelColour(QWidget* w, const QColor& colour);
QColor PanelColour(const QWidget* w);

// The integer "tag" every control carries (0 until set).
void SetTag(QWidget* w, std::int32_t tag);
std::int32_t Tag(const QWidget* w);

// The font buttons: step -1 makes the control's font one point smaller while it is above 6
// points, +1 one point larger (up to maxPoints when that is above 0).
void StepFontSize(QWidget* w, int step, int maxPoints = 0);
// A bold or plain font, as the next-step marks and the bold switches set it.
void SetBoldFont(QWidget* w, bool bold);
bool IsBold(const QWidget* w);

// The hourglass cursor over the whole program while it lives.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// Selects item index of a list box; an index beyond the items leaves no item selected.
void SelectItem(QComboBox* box, int index);

// The caption a user reads for the control: a button's, check box's or group's own text, else the
// text of the label declared in front of it, else a panel's own text.
std::string CaptionOf(const TControlEntry& entry);

// The kind as the tables of the window name it ("check box", "radio button", ...).
const char* KindName(TControlKind kind);

// The items of a list box.
std::vector<std::string> ItemsOf(const QComboBox* box);

// The checked state of a check box or radio button of that name.
bool IsChecked(const TControlRegistry& registry, std::string_view name);
// Checked and enabled: an option whose parent option is off counts as not chosen.
bool IsCheckedAndEnabled(const TControlRegistry& registry, std::string_view name);
// The text of an edit box, or the text shown in a list box.
std::string TextOf(const TControlRegistry& registry, std::string_view name);

// Check lists: an entry with a check mark that the user can set; a disabled entry cannot be set.
QListWidgetItem* AddCheckItem(QListWidget* list, const std::string& text, bool checked);
bool IsItemChecked(const QListWidgetItem* item);
bool IsItemEnabled(const QListWidgetItem* item);

class TFormBuilder;

// One declared control; the modifiers complete its line.
class TDecl {
public:
    TDecl(TFormBuilder& builder, TControlEntry& entry) : builder_(&builder), entry_(&entry) {}
    TDecl& Hint(const char* text);
    TDecl& Dev();
    TDecl& Disabled();
    TDecl& Hidden();
    TDecl& MaxLength(int n);
    TDecl& ReadOnly();
    TDecl& Bold();                         // marked as the next step
    TDecl& LabelName(const char* name);    // registers the caption label under this name
    TDecl& Suffix(const char* text);       // a label after the control
    TDecl& Width(int pixels);
    TDecl& CaptionAbove();                 // the caption on a line of its own above the control
    QWidget* Widget() const { return entry_->Widget; }
    template <class T>
    T* As() const { return qobject_cast<T*>(entry_->Widget); }

private:
    TFormBuilder* builder_;
    TControlEntry* entry_;
};

// Builds the controls of one page into nested box layouts: the page is a row of columns, a
// column holds groups, a group holds rows of controls.
class TFormBuilder {
public:
    TFormBuilder(TControlRegistry& registry, QWidget* page);
    ~TFormBuilder();  // the controls of the last column sit at its top
    TFormBuilder(const TFormBuilder&) = delete;
    TFormBuilder& operator=(const TFormBuilder&) = delete;

    // ---- layout ----
    void NextColumn();                                   // starts a new column to the right
    QWidget* Group(const char* name, const char* title);  // a group box; name may be empty
    QWidget* Header(const char* name, const char* caption);  // a coloured header band
    QWidget* Banner(const char* name, const char* caption);  // a header band above all columns
    QWidget* Frame(const char* name);                    // a plain panel holding controls
    void End();                                          // closes the innermost group/frame/row
    void Row();                                          // a horizontal row in the current box
    QLabel* Note(const char* text);                      // a static text, wrapped to the box
    void Stretch();
    QTabWidget* Pages(const char* name);                 // a page control filling the box
    QWidget* Page(QTabWidget* pages, const char* name, const char* caption);

    // ---- controls: one line each ----
    TDecl Check(const char* name, const char* caption, bool checked);
    TDecl Radio(const char* name, const char* caption, bool selected);
    TDecl Edit(const char* name, const char* caption, const char* text);
    // A drop-down list takes the wheel only while it has a focus the user gave it (a click, or the
    // keys that move into it), not one that a page shown again gave back; otherwise the wheel goes
    // on to the page, which a scroll area then scrolls.
    TDecl Combo(const char* name, const char* caption, bool editable);
    TDecl CheckList(const char* name, const char* caption);
    TDecl List(const char* name, const char* caption);
    TDecl Grid(const char* name, int cols, int rows);
    TDecl Button(const char* name, const char* caption);
    TDecl Memo(const char* name);
    TDecl Panel(const char* name, const char* caption, const char* text);  // labelled value panel
    TDecl Label(const char* name, const char* text);
    TDecl Progress(const char* name);

    TControlRegistry& Registry() { return *registry_; }
    QWidget* Container() const;   // the widget the current box lays out
    QBoxLayout* Box() const { return boxes_.back(); }

    // Marks a declared group, frame or page as shown in developer mode only.
    void MarkDev(QWidget* w);

    // Registers a widget made by hand (it must already carry its objectName).
    TDecl Adopt(QWidget* w, TControlKind kind);

private:
    friend class TDecl;
    QLabel* CaptionLabel(const char* caption);
    TDecl Put(QWidget* w, TControlKind kind, QLabel* caption = nullptr);

    TControlRegistry* registry_;
    QWidget* page_;
    QBoxLayout* outer_;
    QBoxLayout* columns_;
    std::vector<QBoxLayout*> boxes_;
    std::unordered_map<QWidget*, QBoxLayout*> rowOf_;  // the row each control sits in
};

}  // namespace kv
