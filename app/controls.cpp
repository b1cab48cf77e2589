/*
 * Builds the window's controls, registers them by name and gives the rest of the program small
 * helpers to read and change them. TFormBuilder keeps a stack of open boxes: the layout calls push
 * and pop it, and the control calls create a widget and pass it to Put, which lays it out,
 * registers it and returns a TDecl. The modifiers of that TDecl then work on the registry entry
 * and on the row the builder remembered. A widget needs its object name before it is registered,
 * and modifiers that look at the current box must run before that box is closed.
 */
#include "controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QHeaderView>
#include <QVBoxLayout>
#include <QVariant>
#include <QWheelEvent>
#include <utility>

#include "kv_core.h"

namespace kv {

namespace {

// The key of the dynamic property that SetTag writes and Tag reads; both must use the same one.
const char* const TagProperty = "kvTag";

// Names a group, frame or header band and registers it; an unnamed one stays out of the
// registry (nullptr).
TControlEntry* AddNamed(TControlRegistry& registry, QWidget* w, const char* name, TControlKind kind)
{
    // Leaving early matters because Add raises an error for an empty name, while a group or band
    // without a name is allowed.
    if (name == nullptr || *name == '\0') return nullptr;
    w->setObjectName(QString::fromLatin1(name));
    return &registry.Add(w, kind);
}

// A drop-down list that takes the wheel only while it has a focus the user gave it: a click on
// it, or the keys that move into it. A pointer that merely passes over a list while the user
// scrolls the page must not change its option, and neither may a focus that came without the
// user's doing: a page shown again gives the focus back to the list that had it there, and a sheet
// shown hands its first list the focus that was on the sheet before, both without any sign. The
// wheel then goes on to the page, and it gives the list no focus either.
class TFocusWheelComboBox : public QComboBox {
public:
    // StrongFocus takes the focus by Tab and by click but not by the wheel, which the usual policy
    // of a combo box would allow.
    TFocusWheelComboBox() { setFocusPolicy(Qt::StrongFocus); }
    // The edit field of an editable list takes the clicks into it: they are clicks on the list.
    void WatchEditField()
    {
        // There is an edit field only once the list is editable, so this must be called after
        // setEditable; on a pick-only list it does nothing.
        if (lineEdit() != nullptr) lineEdit()->installEventFilter(this);
    }

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        // An ignored wheel event travels on to the parent widget, which is how the page gets to
        // scroll.
        if (hasFocus() && reachedByUser_) QComboBox::wheelEvent(event);
        else event->ignore();
    }
    // Tab and Shift+Tab move into the list. (A click gives the focus too, but the press itself
    // counts: a click on a list that has the focus already brings no new focus.)
    void focusInEvent(QFocusEvent* event) override
    {
        // Other reasons leave the flag as it is, so a focus restored by the window does not unlock
        // the wheel.
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) reachedByUser_ = true;
        QComboBox::focusInEvent(event);
    }
    // The focus the list loses is the user's no more, unless it only went into the list's own
    // drop-down, which gives it back when it closes.
    void focusOutEvent(QFocusEvent* event) override
    {
        // While the drop-down is open its view is visible, so the flag survives the trip there and
        // back.
        if (!view()->isVisible()) reachedByUser_ = false;
        QComboBox::focusOutEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        reachedByUser_ = true;
        QComboBox::mousePressEvent(event);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only takes note of the press. The event goes on to the base class, so the edit field
        // still places its cursor.
        if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress) reachedByUser_ = true;
        return QComboBox::eventFilter(watched, event);
    }

private:
    bool reachedByUser_ = false;
};

}  // namespace

// ---- registry ---------------------------------------------------------------------------------

TControlEntry& TControlRegistry::Add(QWidget* widget, TControlKind kind)
{
    if (widget == nullptr) RaiseInternalError("control without widget");
    const std::string name = Ss(widget->objectName());
    if (name.empty()) RaiseInternalError("control without a name");
    // A second control under a taken name is refused rather than replaced, because other code may
    // already hold a pointer to the first entry.
    if (entries_.count(name) != 0) RaiseInternalError("control declared twice: " + name);
    TControlEntry entry;
    entry.Widget = widget;
    entry.Kind = kind;
    // The reference stays good when later controls are added: an unordered_map keeps its elements
    // in place when it rehashes. TDecl relies on this. The key is the name at this moment, so
    // renaming the widget later does not change how it is found.
    TControlEntry& added = entries_.emplace(name, entry).first->second;
    // Both containers must grow together, since DeveloperOnlyNames looks up each name of order_
    // with at().
    order_.push_back(name);
    return added;
}

const TControlEntry* TControlRegistry::Find(std::string_view name) const
{
    const auto it = entries_.find(std::string(name));
    return it == entries_.end() ? nullptr : &it->second;
}

TControlEntry& TControlRegistry::Entry(std::string_view name)
{
    // as_const picks the const overload; without it this method would call itself without end.
    // Casting the const away is allowed because the entry lives in this non-const registry.
    return const_cast<TControlEntry&>(std::as_const(*this).Entry(name));
}

const TControlEntry& TControlRegistry::Entry(std::string_view name) const
{
    const auto it = entries_.find(std::string(name));
    // RaiseInternalError does not return, so the line below is reached only with a found entry.
    if (it == entries_.end()) RaiseInternalError("unknown control " + std::string(name));
    return it->second;
}

std::vector<std::string> TControlRegistry::DeveloperOnlyNames() const
{
    std::vector<std::string> names;
    for (const auto& name : order_)
        if (entries_.at(name).DeveloperOnly) names.push_back(name);
    return names;
}

void TControlRegistry::WrongClass(std::string_view name)
{
    RaiseInternalError("control " + std::string(name) + " is not of the kind asked for");
}

// ---- small helpers ----------------------------------------------------------------------------

QString Qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Qt takes a single "&" in such a caption as the mark of a shortcut key and shows "&&" as one "&".
// "R&D" is therefore stored as "R&&D" and appears as "R&D".
QString CaptionText(std::string_view s)
{
    QString text = Qs(s);
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return text;
}

namespace {

// The way back from CaptionText: "R&&D" on the widget becomes "R&D" again.
std::string PlainCaption(const QString& s)
{
    QString text = s;
    text.replace(QLatin1String("&&"), QLatin1String("&"));
    return Ss(text);
}

}  // namespace

std::string Ss(const QString& s)
{
    // The byte array needs a name of its own so that it outlives the pointer taken from it. Its
    // size counts UTF-8 bytes, not characters: "é" gives 2.
    const QByteArray bytes = s.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QTabWidget* PageControlOf(const QWidget* page)
{
    if (page == nullptr) return nullptr;
    // A QTabWidget keeps its sheets in an inner stacked widget, so the page control is the
    // grandparent of a sheet, not its parent.
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    if (stack == nullptr) return nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget());
    // The parents alone do not prove that this is a sheet; it must also have a tab index.
    if (tabs == nullptr || tabs->indexOf(const_cast<QWidget*>(page)) < 0) return nullptr;
    return tabs;
}

void SetShown(QWidget* w, bool shown)
{
    // The visibility of a sheet belongs to the page control, which shows the current one, so only
    // the tab is switched here.
    if (QTabWidget* tabs = PageControlOf(w)) {
        tabs->setTabVisible(tabs->indexOf(w), shown);
        return;
    }
    w->setVisible(shown);
}

// isVisible() would not do: it is also false while a parent is hidden or another sheet is in
// front.
bool IsShown(const QWidget* w)
{
    if (QTabWidget* tabs = PageControlOf(w)) return tabs->isTabVisible(tabs->indexOf(const_cast<QWidget*>(w)));
    // Before its window is first shown every widget counts as hidden; only an explicit hide counts.
    return !(w->testAttribute(Qt::WA_WState_Hidden) && w->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

void ShowPage(QWidget* page)
{
    QTabWidget* tabs = PageControlOf(page);
    if (tabs == nullptr) RaiseInternalError("not a page: " + Ss(page->objectName()));
    // Only the page control's own signals are held back. Its inner tab bar still signals, so the
    // sheet does change, and the blocker restores the earlier state when it goes out of scope.
    const QSignalBlocker block(tabs);
    tabs->setCurrentWidget(page);
}

bool IsBold(const QWidget* w) { return w->font().bold(); }

// Qt keeps override cursors on a stack, so busy cursors may nest as long as each one set here is
// restored by its destructor.
TBusyCursor::TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
TBusyCursor::~TBusyCursor() { QApplication::restoreOverrideCursor(); }

void SetPanelColour(QWidget* w, const QColor& colour)
{
    // Without this a plain child widget does not paint its own background, and the colour would be
    // set but not seen.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
}

QColor PanelColour(const QWidget* w) { return w->palette().color(QPalette::Window); }

void SetTag(QWidget* w, std::int32_t tag) { w->setProperty(TagProperty, QVariant(tag)); }

std::int32_t Tag(const QWidget* w)
{
    const QVariant v = w->property(TagProperty);
    // A widget that was never tagged has no such property and yields an invalid variant, hence the
    // 0.
    return v.isValid() ? v.toInt() : 0;
}

void SelectItem(QComboBox* box, int index)
{
    // With 3 items, 0 to 2 are selected as given, while 3 or -5 become -1, which means no
    // selection.
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
    // An editable list can show text that belongs to no item; it is emptied so that no old value
    // is read from it.
    if (box->currentIndex() < 0 && box->isEditable()) box->setEditText(QString());
}

// The order of the tests matters. A value panel is itself a QLabel, so the label in front of it
// must be tried first, or the value would be returned as the caption. PlainCaption is used just
// for texts that CaptionText had doubled; label texts were set as they are.
std::string CaptionOf(const TControlEntry& entry)
{
    QWidget* w = entry.Widget;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return PlainCaption(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) return PlainCaption(g->title());
    if (entry.Caption != nullptr) return Ss(entry.Caption->text());
    if (auto* l = qobject_cast<QLabel*>(w)) return Ss(l->text());
    if (QTabWidget* tabs = PageControlOf(w)) return PlainCaption(tabs->tabText(tabs->indexOf(w)));
    return std::string();
}

void StepFontSize(QWidget* w, int step, int maxPoints)
{
    QFont font = w->font();
    int size = font.pointSize();
    // A font whose size was set in pixels reports -1 points; QFontInfo then gives the size in use.
    if (size <= 0) size = QFontInfo(font).pointSize();
    // The limits are tested before the step, so they hold exactly for steps of one: 7 goes to 6
    // and stays there, and with maxPoints 12 a size of 11 goes to 12 and stays.
    if (step < 0 && size <= 6) return;
    if (step > 0 && maxPoints > 0 && size >= maxPoints) return;
    font.setPointSize(size + step);
    w->setFont(font);
}

void SetBoldFont(QWidget* w, bool bold)
{
    QFont font = w->font();
    font.setBold(bold);
    w->setFont(font);
}

// The switch has no default, so a compiler can warn when a new kind lacks a name. The empty text
// after it serves values outside the enumeration.
const char* KindName(TControlKind kind)
{
    switch (kind) {
    case TControlKind::PageControl: return "page control";
    case TControlKind::Page: return "page";
    case TControlKind::Panel: return "panel";
    case TControlKind::Group: return "group";
    case TControlKind::Label: return "label";
    case TControlKind::CheckBox: return "check box";
    case TControlKind::RadioButton: return "radio button";
    case TControlKind::EditBox: return "edit box";
    case TControlKind::ComboBox: return "list box";
    case TControlKind::CheckList: return "check list";
    case TControlKind::ListBox: return "list";
    case TControlKind::Grid: return "grid";
    case TControlKind::Button: return "button";
    case TControlKind::Memo: return "memo";
    case TControlKind::Image: return "image";
    case TControlKind::Splitter: return "splitter";
    case TControlKind::ProgressBar: return "progress bar";
    case TControlKind::Tree: return "tree";
    }
    return "";
}

std::vector<std::string> ItemsOf(const QComboBox* box)
{
    std::vector<std::string> items;
    // Text typed into an editable list is not among these unless it was added as an item.
    for (int i = 0; i < box->count(); ++i) items.push_back(Ss(box->itemText(i)));
    return items;
}

bool IsChecked(const TControlRegistry& registry, std::string_view name)
{
    // QAbstractButton covers check boxes and radio buttons alike; a control of another class
    // raises an internal error.
    return registry.As<QAbstractButton>(name)->isChecked();
}

bool IsCheckedAndEnabled(const TControlRegistry& registry, std::string_view name)
{
    const auto* button = registry.As<QAbstractButton>(name);
    // isEnabled() is also false when a box around the button is disabled, so switching off a whole
    // group makes its options count as not chosen.
    return button->isEnabled() && button->isChecked();
}

std::string TextOf(const TControlRegistry& registry, std::string_view name)
{
    QWidget* w = registry.Widget(name);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return Ss(edit->text());
    // For an editable list this is the typed text, whether or not it matches an item.
    if (auto* box = qobject_cast<QComboBox*>(w)) return Ss(box->currentText());
    RaiseInternalError("no text box: " + std::string(name));
}

QListWidgetItem* AddCheckItem(QListWidget* list, const std::string& text, bool checked)
{
    // Passing the list appends the item to it and makes the list its owner. Since the item is
    // already in the list, the calls below reach any connected itemChanged handler.
    auto* item = new QListWidgetItem(Qs(text), list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

bool IsItemChecked(const QListWidgetItem* item) { return item->checkState() == Qt::Checked; }

// Reads the flag of the item alone; a disabled list does not change the answer.
bool IsItemEnabled(const QListWidgetItem* item) { return (item->flags() & Qt::ItemIsEnabled) != 0; }

// ---- declarations -----------------------------------------------------------------------------

TDecl& TDecl::Hint(const char* text)
{
    entry_->Widget->setToolTip(Qs(text));
    return *this;
}

TDecl& TDecl::Dev()
{
    // This is a mark only and hides nothing by itself; DeveloperOnlyNames collects the marked
    // controls.
    entry_->DeveloperOnly = true;
    return *this;
}

TDecl& TDecl::Disabled()
{
    entry_->Widget->setEnabled(false);
    return *this;
}

TDecl& TDecl::Hidden()
{
    SetShown(entry_->Widget, false);
    return *this;
}

TDecl& TDecl::MaxLength(int n)
{
    // A pick-only list has no edit field to limit, so it ends in the internal error like any
    // unsuitable control.
    if (auto* e = qobject_cast<QLineEdit*>(entry_->Widget)) e->setMaxLength(n);
    else if (auto* c = qobject_cast<QComboBox*>(entry_->Widget); c != nullptr && c->lineEdit() != nullptr)
        c->lineEdit()->setMaxLength(n);
    else RaiseInternalError("no length limit for " + Ss(entry_->Widget->objectName()));
    return *this;
}

TDecl& TDecl::ReadOnly()
{
    // A grid has no read-only switch, so the actions that would open a cell editor are turned off;
    // code can still fill the cells.
    if (auto* e = qobject_cast<QLineEdit*>(entry_->Widget)) e->setReadOnly(true);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(entry_->Widget)) m->setReadOnly(true);
    else if (auto* t = qobject_cast<QTableWidget*>(entry_->Widget)) t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    else RaiseInternalError("no read-only state for " + Ss(entry_->Widget->objectName()));
    return *this;
}

TDecl& TDecl::Bold()
{
    SetBoldFont(entry_->Widget, true);
    return *this;
}

TDecl& TDecl::LabelName(const char* name)
{
    if (entry_->Caption == nullptr) RaiseInternalError("no caption label on " + Ss(entry_->Widget->objectName()));
    entry_->Caption->setObjectName(QString::fromLatin1(name));
    // The label becomes a control of its own that can be found by name, and it stays the caption
    // of this entry too. A name already in use raises an error.
    builder_->registry_->Add(entry_->Caption, TControlKind::Label);
    return *this;
}

TDecl& TDecl::Suffix(const char* text)
{
    QBoxLayout* row = builder_->rowOf_.at(entry_->Widget);
    // The text goes directly behind the control, before the stretch that ends the row. A second
    // suffix lands in front of the first: "a" then "b" shows as "b a".
    row->insertWidget(row->indexOf(entry_->Widget) + 1, new QLabel(Qs(text)));
    return *this;
}

TDecl& TDecl::Width(int pixels)
{
    // A fixed width sets both the minimum and the maximum, so it replaces the limit of 120 that
    // Edit gives its fields.
    entry_->Widget->setFixedWidth(pixels);
    return *this;
}

TDecl& TDecl::CaptionAbove()
{
    QLabel* caption = entry_->Caption;
    QBoxLayout* row = builder_->rowOf_.at(entry_->Widget);
    QBoxLayout* box = builder_->Box();
    // The row must lie directly in the box that is open now. Inside an open Row the control's row
    // is that box itself, so the index is -1 and the error follows.
    const int at = box->indexOf(row);
    if (caption == nullptr || at < 0) RaiseInternalError("form builder: no caption to move above its control");
    row->removeWidget(caption);
    // With the row at position 3, the caption takes position 3 and the row moves to 4.
    box->insertWidget(at, caption);
    return *this;
}

// ---- builder ----------------------------------------------------------------------------------

TFormBuilder::TFormBuilder(TControlRegistry& registry, QWidget* page) : registry_(&registry), page_(page)
{
    outer_ = new QVBoxLayout(page);
    outer_->setContentsMargins(4, 4, 4, 4);
    outer_->setSpacing(4);
    columns_ = new QHBoxLayout;
    columns_->setSpacing(6);
    outer_->addLayout(columns_, 1);
    auto* first = new QVBoxLayout;
    columns_->addLayout(first, 1);
    // The bottom of the stack is the current column. End refuses to remove it, so Box() has a
    // layout to return at any time.
    boxes_.push_back(first);
}

TFormBuilder::~TFormBuilder()
{
    // front() is the column even if inner boxes were left open. The stretch takes up the spare
    // height unless something in the column can grow into it. The page must still exist when the
    // builder is destroyed.
    QBoxLayout* column = boxes_.front();
    if (!(column->expandingDirections() & Qt::Vertical)) column->addStretch(1);
}

QWidget* TFormBuilder::Container() const
{
    // A layout nested in others reports the widget that the outermost one is installed on, so
    // inside a Row this is the surrounding group, frame or page.
    return boxes_.back()->parentWidget() != nullptr ? boxes_.back()->parentWidget() : page_;
}

// Boxes still open are closed here without End, so the next control goes straight into the new
// column.
void TFormBuilder::NextColumn()
{
    while (boxes_.size() > 1) boxes_.pop_back();
    // As at the end of the page: a column of memos or grids keeps the height for them.
    if (!(boxes_.back()->expandingDirections() & Qt::Vertical)) boxes_.back()->addStretch(1);
    auto* column = new QVBoxLayout;
    columns_->addLayout(column, 1);
    boxes_.back() = column;
}

QWidget* TFormBuilder::Group(const char* name, const char* title)
{
    auto* group = new QGroupBox(CaptionText(title));
    // The group joins the enclosing box before its own layout is pushed; afterwards Box() would be
    // the inside of the group. Each call needs an End, or a NextColumn that closes everything.
    Box()->addWidget(group);
    AddNamed(*registry_, group, name, TControlKind::Group);
    auto* box = new QVBoxLayout(group);
    box->setContentsMargins(6, 4, 6, 4);
    box->setSpacing(2);
    boxes_.push_back(box);
    return group;
}

QWidget* TFormBuilder::Banner(const char* name, const char* caption)
{
    QWidget* band = Header(name, caption);
    // Moved from the current column to the top of the page.
    QBoxLayout* row = boxes_.back();
    // Header put the band into the box below its own row on the stack. The row is taken off for a
    // moment to reach that box, then put back, so that what follows still goes into the band and
    // End closes it.
    boxes_.pop_back();
    Box()->removeWidget(band);
    boxes_.push_back(row);
    // Inserting at the place of the columns puts a new banner below earlier ones: the first goes
    // to 0, the columns move to 1, and the second goes to 1.
    outer_->insertWidget(outer_->indexOf(columns_), band);
    return band;
}

QWidget* TFormBuilder::Header(const char* name, const char* caption)
{
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 128));
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::ButtonText, Qt::white);
    frame->setPalette(pal);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(8, 3, 8, 3);
    auto* label = new QLabel(Qs(caption));
    QFont f = label->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    label->setFont(f);
    row->addWidget(label);
    // Controls declared while the band is open are added behind this stretch and so sit at its
    // right edge.
    row->addStretch(1);
    Box()->addWidget(frame);
    // An unnamed band has no entry. For a named one the label is recorded so that CaptionOf can
    // return its text.
    if (TControlEntry* entry = AddNamed(*registry_, frame, name, TControlKind::Panel)) entry->Caption = label;
    boxes_.push_back(row);
    return frame;
}

QWidget* TFormBuilder::Frame(const char* name)
{
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    Box()->addWidget(frame);
    AddNamed(*registry_, frame, name, TControlKind::Panel);
    auto* box = new QVBoxLayout(frame);
    box->setContentsMargins(4, 4, 4, 4);
    box->setSpacing(2);
    boxes_.push_back(box);
    return frame;
}

void TFormBuilder::End()
{
    // A size of 1 means that only the column is left, so there is one End too many.
    if (boxes_.size() <= 1) RaiseInternalError("form builder: End without a box");
    boxes_.pop_back();
}

void TFormBuilder::Row()
{
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    // The row is attached before anything is put into it, so its widgets get their parent as soon
    // as they are added.
    Box()->addLayout(row);
    boxes_.push_back(row);
}

// The label is not registered; the returned pointer is the direct way to reach it later.
QLabel* TFormBuilder::Note(const char* text)
{
    auto* label = new QLabel(Qs(text));
    label->setWordWrap(true);
    Box()->addWidget(label);
    return label;
}

void TFormBuilder::Stretch() { Box()->addStretch(1); }

QTabWidget* TFormBuilder::Pages(const char* name)
{
    auto* tabs = new QTabWidget;
    // The page control must have a name, as Add refuses an empty one.
    tabs->setObjectName(QString::fromLatin1(name));
    Box()->addWidget(tabs, 1);
    registry_->Add(tabs, TControlKind::PageControl);
    return tabs;
}

QWidget* TFormBuilder::Page(QTabWidget* pages, const char* name, const char* caption)
{
    // The sheet comes without a layout; a TFormBuilder made for it installs one.
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    pages->addTab(page, CaptionText(caption));
    registry_->Add(page, TControlKind::Page);
    return page;
}

QLabel* TFormBuilder::CaptionLabel(const char* caption)
{
    // Without a text there is no label, and the entry's Caption stays null.
    if (caption == nullptr || *caption == '\0') return nullptr;
    return new QLabel(Qs(caption));
}

// The common last step of the control methods: it places the widget, links the caption and
// registers both in one entry. The name must be set by then.
TDecl TFormBuilder::Put(QWidget* w, TControlKind kind, QLabel* caption)
{
    // The type of the open box decides the layout: a horizontal one, from Row or a header band,
    // takes the control directly.
    QBoxLayout* row = qobject_cast<QHBoxLayout*>(Box());
    if (row == nullptr) {
        // In a vertical box every control gets a row of its own, so that a caption sits in front
        // and a suffix after it.
        const bool grows = kind == TControlKind::Memo || kind == TControlKind::Grid
                           || kind == TControlKind::CheckList || kind == TControlKind::ListBox;
        row = new QHBoxLayout;
        row->setSpacing(4);
        Box()->addLayout(row, grows ? 1 : 0);
        if (caption != nullptr) row->addWidget(caption);
        row->addWidget(w, grows ? 1 : 0);
        // The stretch keeps a control of fixed size at the left instead of letting it spread over
        // the row.
        if (!grows) row->addStretch(1);
    } else {
        if (caption != nullptr) row->addWidget(caption);
        row->addWidget(w);
    }
    if (caption != nullptr) caption->setBuddy(w);
    // Suffix and CaptionAbove find the row here. In a horizontal box it is the shared box, not a
    // row of the control's own.
    rowOf_[w] = row;
    TControlEntry& entry = registry_->Add(w, kind);
    entry.Caption = caption;
    return TDecl(*this, entry);
}

void TFormBuilder::MarkDev(QWidget* w)
{
    // The lookup goes by name, so a group or frame declared without one raises an internal error.
    registry_->Entry(Ss(w->objectName())).DeveloperOnly = true;
}

TDecl TFormBuilder::Adopt(QWidget* w, TControlKind kind)
{
    // The widget is not laid out here and no row is remembered, so Suffix and CaptionAbove fail on
    // it with an exception from at(), and LabelName raises an error for want of a caption.
    return TDecl(*this, registry_->Add(w, kind));
}

TDecl TFormBuilder::Check(const char* name, const char* caption, bool checked)
{
    auto* box = new QCheckBox(CaptionText(caption));
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    return Put(box, TControlKind::CheckBox);
}

TDecl TFormBuilder::Radio(const char* name, const char* caption, bool selected)
{
    auto* radio = new QRadioButton(CaptionText(caption));
    radio->setObjectName(QString::fromLatin1(name));
    // A Row is only a layout, not a parent. Radio buttons in several rows of one group therefore
    // still form a single set; separate sets need separate groups or frames.
    TDecl decl = Put(radio, TControlKind::RadioButton);
    // Radio buttons of one box exclude each other once they share the box as parent.
    radio->setChecked(selected);
    return decl;
}

TDecl TFormBuilder::Edit(const char* name, const char* caption, const char* text)
{
    auto* edit = new QLineEdit(Qs(text));
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaximumWidth(120);
    return Put(edit, TControlKind::EditBox, CaptionLabel(caption));
}

TDecl TFormBuilder::Combo(const char* name, const char* caption, bool editable)
{
    auto* box = new TFocusWheelComboBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(editable);
    // Must follow setEditable, which creates the edit field to be watched.
    box->WatchEditField();
    if (editable) {
        box->setInsertPolicy(QComboBox::NoInsert);
        // The typed text is the value: an inline completion would turn a typed 20 into the item
        // 2000 when the box is left.
        box->setCompleter(nullptr);
    }
    // The list starts empty; this lets its width follow the items added later.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return Put(box, TControlKind::ComboBox, CaptionLabel(caption));
}

TDecl TFormBuilder::CheckList(const char* name, const char* caption)
{
    auto* list = new QListWidget;
    list->setObjectName(QString::fromLatin1(name));
    // Differs from List in its kind alone; the check marks come with the items that AddCheckItem
    // makes.
    return Put(list, TControlKind::CheckList, CaptionLabel(caption));
}

TDecl TFormBuilder::List(const char* name, const char* caption)
{
    auto* list = new QListWidget;
    list->setObjectName(QString::fromLatin1(name));
    return Put(list, TControlKind::ListBox, CaptionLabel(caption));
}

TDecl TFormBuilder::Grid(const char* name, int cols, int rows)
{
    // QTableWidget takes the rows first, the reverse of this method's own order.
    auto* grid = new QTableWidget(rows, cols);
    grid->setObjectName(QString::fromLatin1(name));
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    // The sizes still apply to the cells although the headers are hidden.
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->horizontalHeader()->setDefaultSectionSize(64);
    return Put(grid, TControlKind::Grid);
}

TDecl TFormBuilder::Button(const char* name, const char* caption)
{
    auto* button = new QPushButton(CaptionText(caption));
    button->setObjectName(QString::fromLatin1(name));
    // In a dialog, an auto-default button with the focus would be pressed by Enter.
    button->setAutoDefault(false);
    return Put(button, TControlKind::Button);
}

TDecl TFormBuilder::Memo(const char* name)
{
    auto* memo = new QPlainTextEdit;
    memo->setObjectName(QString::fromLatin1(name));
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return Put(memo, TControlKind::Memo);
}

TDecl TFormBuilder::Panel(const char* name, const char* caption, const char* text)
{
    auto* panel = new QLabel(Qs(text));
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    // Keeps the sunken field visible while its value is empty or short.
    panel->setMinimumWidth(48);
    return Put(panel, TControlKind::Panel, CaptionLabel(caption));
}

TDecl TFormBuilder::Label(const char* name, const char* text)
{
    auto* label = new QLabel(Qs(text));
    label->setObjectName(QString::fromLatin1(name));
    return Put(label, TControlKind::Label);
}

TDecl TFormBuilder::Progress(const char* name)
{
    auto* bar = new QProgressBar;
    bar->setObjectName(QString::fromLatin1(name));
    return Put(bar, TControlKind::ProgressBar);
}

}  // namespace kv
