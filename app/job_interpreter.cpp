// GO!: the job language run on the window. The interpreter (job_language.h) acts through this
// host, which sets the window's controls as a user would and presses buttons through their
// handlers.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <cmath>
#include <filesystem>

#include "appglobals.h"
#include "handlers.h"
#include "job_language.h"
#include "kv_random.h"
#include "mainform.h"
#include "rm_export.h"
#include "textpane_qt.h"

namespace kv {

// Keeps no state of its own: calls that name a control look it up afresh and act on the window at
// once. Go_ButClick creates the host for one job, and it must not outlive the window it refers to.
class TJobWindowHost : public IJobHost {
public:
    explicit TJobWindowHost(TMainForm& form) : f_(form) {}

    bool Checked(const std::string& c) const override { return Button(c)->isChecked(); }
    // setChecked emits toggled only when the state changes, so setting the state a control already
    // has runs no handler.
    void SetChecked(const std::string& c, bool on) override { Button(c)->setChecked(on); }
    void SetText(const std::string& c, const std::string& text) override
    {
        QWidget* w = f_.controls_.Widget(c);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(Qs(text));
        } else if (auto* box = qobject_cast<QComboBox*>(w)) {
            // In a fixed list setCurrentText picks the entry with this text and leaves the
            // selection alone when there is none.
            if (box->isEditable())
                box->setEditText(Qs(text));
            else
                box->setCurrentText(Qs(text));
        } else {
            RaiseRangeError();
        }
    }
    void SelectEntry(const std::string& c, int index) override
    {
        QWidget* w = f_.controls_.Widget(c);
        if (auto* box = qobject_cast<QComboBox*>(w))
            SelectItem(box, index);
        else
            f_.C<QListWidget>(c.c_str())->setCurrentRow(index);
    }
    std::vector<std::string> Entries(const std::string& c) const override
    {
        QWidget* w = f_.controls_.Widget(c);
        if (auto* box = qobject_cast<QComboBox*>(w)) return ItemsOf(box);
        std::vector<std::string> out;
        auto* list = f_.C<QListWidget>(c.c_str());
        for (int i = 0; i < list->count(); ++i) out.push_back(Ss(list->item(i)->text()));
        return out;
    }
    std::string CheckItem(int index) override { return f_.CheckItemEntry(index); }
    void FollowItems() override { f_.FollowItemChecks(); }
    std::string ChooseWeight(int index) override { return f_.ChooseWeight(index); }
    void ShowSheet(const std::string& sheet) override { ShowPage(f_.controls_.Widget(sheet)); }
    // The kv:: is needed: inside the class the plain name finds this method and not the free
    // function.
    void SetTag(const std::string& c, std::int32_t tag) override { kv::SetTag(f_.controls_.Widget(c), tag); }
    int GridRows(const std::string& g) const override { return f_.Grid(g.c_str()).RowCount(); }
    int GridCols(const std::string& g) const override { return f_.Grid(g.c_str()).ColCount(); }
    void SetGridSize(const std::string& g, int cols, int rows) override
    {
        TGridQt grid = f_.Grid(g.c_str());
        grid.SetColCount(cols);
        grid.SetRowCount(rows);
    }
    void SetCell(const std::string& g, int col, int row, const std::string& text) override
    {
        f_.Grid(g.c_str()).SetCell(col, row, text);
    }
    // Emits the signal instead of calling click(), which does nothing on a disabled button. The
    // handlers run before this returns, and a checkable button keeps its state.
    void Press(const std::string& b) override { emit Button(b)->clicked(false); }

    std::string Title() const override { return f_.data_->Title; }
    // The data set and the box must be set together: Title reads only the data set, while the user
    // sees the box.
    void SetTitle(const std::string& title) override
    {
        f_.data_->Title = title;
        f_.C<QLineEdit>("titlebox")->setText(Qs(title));
    }
    void SetSubtitle(const std::string& subtitle) override
    {
        f_.data_->Subtitle = subtitle;
        f_.C<QLineEdit>("subtitlebox")->setText(Qs(subtitle));
    }
    std::string DataFileName() const override { return f_.data_->DataFileName; }
    void SetLogMcRows(bool on) override { LogMcRows = on; }
    void SetSeed(std::uint32_t seed) override { SetRandSeed(seed); }
    void CountError() override { ++f_.data_->ErrorCount; }
    void CountWarning() override { ++f_.data_->WarningCount; }

    void Run() override { f_.RunJobAnalysis(); }
    void AutoSaveAll() override { f_.AutoSaveAll(true, true, true); }
    bool MakeFolder(const std::string& folder) override
    {
        // The answer comes from is_directory, because create_directory returns false for a folder
        // that already exists. Only the last level is made: for "out/a" the folder "out" must
        // exist. Errors land in ec and end as false.
        std::error_code ec;
        std::filesystem::create_directory(folder, ec);
        return std::filesystem::is_directory(folder, ec);
    }
    bool SaveGridText(const std::string& fileName, bool withHeader) override
    {
        return SaveGridAsText(f_.Grid("DATAGrid"), withHeader, true, fileName);
    }
    bool SaveGridSav(const std::string& fileName) override { return f_.SaveGridSav("DATAGrid", fileName, true); }
    void ClearListing() override { f_.lstPane_->Clear(); }
    bool OpenDataFile(const std::string& fileName, int kind) override { return f_.OpenJobDataFile(fileName, kind); }
    // As a click on GENERATE does, and whether it built a set.
    bool Generate() override
    {
        // Stays false when the command is refused or throws, since GuardedCommand itself reports
        // neither to its caller.
        bool built = false;
        GuardedCommand(&f_, [this, &built] { built = f_.GenerateSimulatedSet(); });
        return built;
    }

    void Log(const std::string& text) override { f_.logPane_->Append(text); }
    void SetStatus(int panel, const std::string& text) override { f_.SetStatusText(panel, text); }
    std::string JobFileName() const override { return f_.jobFileName_; }
    void ShowProgress(double fraction) override
    {
        QFrame* bar = f_.ProgressPanel();
        // A window 800 wide at fraction 0.25 gives a bar of 200; fraction 0 still gives 1, so
        // there is something to see from the start.
        bar->setFixedWidth(std::max(1, static_cast<int>(std::nearbyint(f_.width() * fraction))));
        bar->show();
        // Paints at once; update() would wait for the event loop, which does not turn while the
        // job computes.
        bar->repaint();
    }
    void HideProgress() override { f_.ProgressPanel()->hide(); }
    void ProcessEvents() override { f_.ProcessPendingEvents(); }
    TJobMoment Now() const override
    {
        // One reading of the clock feeds all the fields, so date, time and MsecsSinceEpoch belong
        // to the same instant. LocaleDateTime uses only the last.
        const QDateTime now = f_.services_.Clock->Now();
        const QDate d = now.date();
        const QTime t = now.time();
        return TJobMoment{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec(), now.toMSecsSinceEpoch()};
    }
    std::string LocaleDateTime(const TJobMoment& m) const override
    {
        return Ss(QLocale().toString(QDateTime::fromMSecsSinceEpoch(m.MsecsSinceEpoch), QLocale::ShortFormat));
    }
    // msecOfDay must lie within one day, 0 to 86399999, as outside it QTime is invalid and the
    // text empty. With the format HH:mm:ss, 3725000 gives 01:02:05.
    std::string LocaleTime(std::int64_t msecOfDay) const override
    {
        // A duration has no time zone: the locale's long form without it.
        QString format = QLocale().timeFormat(QLocale::LongFormat);
        format.remove(QLatin1Char('t'));
        return Ss(QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecOfDay)).toString(format.trimmed()));
    }
    void Beep() override { f_.services_.Beeper->Beep(); }
    void ShowMessage(const std::string& text) override { f_.services_.Prompts->ShowMessage(text); }

private:
    QAbstractButton* Button(const std::string& c) const { return f_.C<QAbstractButton>(c.c_str()); }
    TMainForm& f_;
};

void TMainForm::RunJobAnalysis() { RunButClick(controls_.Widget("Go_But")); }

// As the open buttons do: an SPSS file is loaded, a text file previewed and then read.
bool TMainForm::OpenJobDataFile(const std::string& fileName, int kind)
{
    if (!LoadDataFile(fileName, kind, true)) return false;
    // Kind 2 is the text file, whose preview still has to be read; for any other kind the load
    // alone decides.
    return kind != 2 || ReadTextDataFile();
}

void TMainForm::Go_ButClick()
{
    if (RefuseWhileBusy()) return;
    // Lives until the function is left, also by an exception, so both calls of RefuseWaitingInput
    // below still happen under the mark.
    const TDepthMark active(runDepth_);
    // The job as it stands now: lines edited while it runs do not change it.
    const std::vector<std::string> lines = JobLines(Ss(C<QPlainTextEdit>("job")->toPlainText()));
    TJobWindowHost host(*this);
    try {
        RunJob(host, lines);
    } catch (...) {
        // Waiting input must be dealt with on both ways out. The exception then goes on to the
        // slot, where Guarded shows its message.
        RefuseWaitingInput();
        throw;
    }
    RefuseWaitingInput();
}

}  // namespace kv
