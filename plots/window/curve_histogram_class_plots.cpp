// The histogram, model-curve and latent-class plots of the window: their options as the pages 3,
// 4, 5 and 8 hold them, and the typed entries they refuse. A message goes out only once the
// drawing has ended, so that nothing can start a second drawing on the picture meanwhile.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>

#include "class_plots.h"
#include "curve_plots.h"
#include "histogram_plots.h"
#include "mainform.h"
#include "plot_entries.h"
#include "plot_widgets.h"
#include "rm_format.h"

namespace kv {

namespace {

QColor ColourOf(const TControlRegistry& c, const char* panel) { return PanelColour(c.Widget(panel)); }

// Checks a box without running its handler, which would redraw inside the drawing that asks.
void CheckQuietly(QCheckBox* box)
{
    const QSignalBlocker blocker(box);
    box->setChecked(true);
}

// Class 3 gives "col_cl03" and class 12 "col_cl12"; the two digits are part of the control names.
std::string ClassPanel(std::int32_t c) { return "col_cl" + FormatIntZeroPad(c, 2); }

// Reads what the three curve plots share. HalfWidth keeps its default here; TraitIccOptions fills
// it in for the two plots that need it.
TIccPlotOptions IccOptions(const TControlRegistry& c)
{
    TIccPlotOptions o;
    const auto* items = c.As<QListWidget>("opt_drawitem");
    // One flag for each list entry, in list order and from index 0, so that an item's place in the
    // list is its place in the vector.
    for (int e = 0; e < items->count(); ++e) o.Items.push_back(IsItemChecked(items->item(e)));
    o.Empirical = IsChecked(c, "do_empicc");
    o.Estimated = IsChecked(c, "do_esticc");
    o.ReferenceLine = IsChecked(c, "opt_p05");
    o.LocationLines = IsChecked(c, "opt_sigline");
    o.EmpiricalColour = ColourOf(c, "ICCempColor");
    o.EstimatedColour = ColourOf(c, "ICCestColor");
    o.LocationColour = ColourOf(c, "ICCsigColor");
    return o;
}

}  // namespace

void TMainForm::RefusePlotEntry(const char* box, const std::string& message)
{
    // The message comes before the focus change, so the box gets the focus after the user has
    // answered.
    services_.Prompts->ShowMessage(message);
    // A box that cannot be seen cannot take the focus.
    QWidget* w = controls_.Widget(box);
    if (w->isVisible()) w->setFocus(Qt::OtherFocusReason);
}

// An empty result means that the user has already been told, so a caller just returns. Callers ask
// before they open a drawing, and a refused entry then leaves the picture as it was.
std::optional<std::int32_t> TMainForm::PlotBarCount()
{
    const std::string text = TextOf(controls_, "opt_barcount");
    const std::optional<std::int32_t> bars = BarCountOf(text);
    if (!bars) RefusePlotEntry("opt_barcount", "Invalid entry: " + text);
    return bars;
}

std::optional<TIccPlotOptions> TMainForm::TraitIccOptions()
{
    const TIccHalfWidth h = IccHalfWidthOf(TextOf(controls_, "ICCMaxBox"));
    if (h.Entry == TIccHalfWidthEntry::Missing) RefusePlotEntry("ICCMaxBox", "Missing entry for minimum/maximum.");
    if (h.Entry == TIccHalfWidthEntry::Invalid) RefusePlotEntry("ICCMaxBox", "Invalid entry for minimum/maximum");
    // Both refusals end here. The options are read only for a valid entry, and as above the
    // message has been shown by the time the caller sees the empty result.
    if (h.Entry != TIccHalfWidthEntry::Valid) return std::nullopt;
    TIccPlotOptions o = IccOptions(controls_);
    o.HalfWidth = h.Value;
    return o;
}

void TMainForm::DrawBootstrapHistogram(std::int32_t lrtNo, std::int32_t)
{
    const std::optional<std::int32_t> bars = PlotBarCount();
    if (!bars) return;
    const TControlRegistry& c = controls_;
    TBootstrapHistogramOptions o;
    o.BarCount = *bars;
    o.Bars = IsChecked(c, "opt_histobar");
    o.Line = IsChecked(c, "opt_histoline");
    o.AutoMax = IsChecked(c, "automax");
    // Kept as text because the box may be overwritten after the drawing, while the message has to
    // quote what was read.
    const std::string maximum = TextOf(c, "maxchi");
    // Not refused here: the drawing decides whether the number is needed and reports
    // InvalidMaximum, which is answered further down.
    o.Maximum = PositiveNumberOf(maximum);
    o.XGrid = IsChecked(c, "opt3_xgrid");
    o.YGrid = IsChecked(c, "opt3_ygrid");
    o.XLabels = IsChecked(c, "opt3_xlabel");
    o.YLabels = IsChecked(c, "opt3_ylabel");
    o.H0 = IsChecked(c, "opt_h0");
    o.H1 = IsChecked(c, "opt_h1");
    o.H2 = IsChecked(c, "opt_h2");
    o.H0Colour = ColourOf(c, "h0color");
    o.H1Colour = ColourOf(c, "h1color");
    o.H2Colour = ColourOf(c, "h2color");
    TBootstrapHistogramResult drawn;
    {
        // The block ends the drawing: its object is destroyed at the closing brace. The lines
        // after it change a box and show messages, and must stay outside. The result is declared
        // before the block for that reason.
        const std::unique_ptr<TPlotDrawing> drawing = PlotDrawing();
        // The kv:: is needed, since the member function of the same name hides the free one that
        // does the drawing.
        drawn = kv::DrawBootstrapHistogram(drawing->Canvas(), *data_, o, lrtNo);
    }
    if (drawn.AutoMaximum) C<QLineEdit>("maxchi")->setText(Qs(FormatExt(*drawn.AutoMaximum, 6, 2)));
    if (drawn.Outcome == THistogramOutcome::InvalidMaximum) RefusePlotEntry("maxchi", "Invalid entry: " + maximum);
    if (drawn.NeitherBarNorLine) services_.Prompts->ShowMessage("Neither bar nor line is checked. Choose one!");
}

void TMainForm::DrawPersonFitHistogram()
{
    const std::optional<std::int32_t> bars = PlotBarCount();
    if (!bars) return;
    const TControlRegistry& c = controls_;
    const TPersonFitHistogramOptions o{*bars, IsChecked(c, "opt_histobar"), IsChecked(c, "opt_histoline"),
                                       IsChecked(c, "opt_showgrid"), ColourOf(c, "histocolor")};
    // The drawing is a temporary of the condition and is destroyed once the condition has been
    // evaluated, so the box is checked after the drawing has ended. Holding it in a variable of
    // the surrounding scope would change that order.
    if (kv::DrawPersonFitHistogram(PlotDrawing()->Canvas(), *data_, o)) CheckQuietly(C<QCheckBox>("opt_histobar"));
}

void TMainForm::DrawEmpiricalIccPlot()
{
    // Takes the shared options directly: this plot does not read ICCMaxBox, so an invalid entry
    // there cannot stop it.
    kv::DrawEmpiricalIccPlot(PlotDrawing()->Canvas(), *data_, IccOptions(controls_));
}

void TMainForm::DrawEstimatedIccPlot()
{
    if (const std::optional<TIccPlotOptions> o = TraitIccOptions()) kv::DrawEstimatedIccPlot(PlotDrawing()->Canvas(), *data_, *o);
}

void TMainForm::DrawSimulatedIccPlot()
{
    if (const std::optional<TIccPlotOptions> o = TraitIccOptions()) kv::DrawSimulatedIccPlot(PlotDrawing()->Canvas(), *data_, *o);
}

void TMainForm::DrawInformationPlot()
{
    const TControlRegistry& c = controls_;
    const std::string stepsText = TextOf(c, "opt_infosteps");
    std::int32_t points = ParseInt(stepsText);
    // Asked before the limits, so that text which is no number gets its own message and is not
    // judged as a count.
    if (points == MissingInt) {
        RefusePlotEntry("opt_infosteps", "Invalid entry: " + stepsText);
        return;
    }
    if (points < 10) {
        RefusePlotEntry("opt_infosteps", "At least 10 points required.");
        return;
    }
    // Too few points are refused, too many are only lowered: 9 stops the plot, 25000 becomes
    // 10000. The box is rewritten so that it shows the number in use.
    if (points > 10000) {
        C<QLineEdit>("opt_infosteps")->setText(QStringLiteral("10000"));
        points = 10000;
    }
    TInformationPlotOptions o;
    o.Points = points;
    // The limits point into the options, so one loop reads both boxes, the minimum first. The
    // first entry that does not read ends the plot, and the user gets one message, not two.
    for (const auto& [box, limit] : {std::pair{"opt_infomin", &o.Min}, std::pair{"opt_infomax", &o.Max}}) {
        const std::string text = TextOf(c, box);
        const std::optional<long double> v = NumberOf(text);
        if (!v) {
            RefusePlotEntry(box, "Invalid entry: " + text);
            return;
        }
        *limit = *v;
    }
    // Equal limits are refused too, as they leave no width to draw over. Written as a negation,
    // the test also catches a value that is not a number, which compares false either way.
    if (!(o.Max > o.Min)) {
        RefusePlotEntry("opt_infomin", "Maximum must be larger than minimum");
        return;
    }
    // Only one of the four is checked; they are asked in this order.
    const std::pair<const char*, TInformationCurves> choices[] = {
        {"opt_infosingle", TInformationCurves::SingleItem},
        {"opt_infoall", TInformationCurves::AllItems},
        {"opt_infotest", TInformationCurves::Test},
        {"opt_infoboth", TInformationCurves::TestAndItems},
    };
    // The first checked choice wins. If none is checked, Curves keeps its default.
    for (const auto& [box, curves] : choices) {
        if (!IsChecked(c, box)) continue;
        o.Curves = curves;
        break;
    }
    // List entries count from 0, items from 1.
    o.Item = C<QComboBox>("opt_infoitem")->currentIndex() + 1;
    o.Colour = ColourOf(c, "opt_infocol");
    kv::DrawInformationPlot(PlotDrawing()->Canvas(), *data_, o);
}

void TMainForm::DrawLcaProfilePlot(std::int32_t solution)
{
    const TControlRegistry& c = controls_;
    const std::int32_t G = data_->LcaSolutions[solution].Classes;
    // The class number indexes the arrays of the options and names the colour panels, which both
    // end at 12, so it is checked before any use.
    if (G < 0 || G > 12) RaiseRangeError();
    // A run that ended before it filled the class list may have left fewer entries than classes.
    auto* list = C<QListWidget>("opt_drawclasses");
    // With two entries and G = 4 this adds "Class 3" and "Class 4", both checked. Nothing is added
    // when the list is long enough already.
    for (std::int32_t cl = list->count() + 1; cl <= G; ++cl) AddCheckItem(list, "Class " + IntText(cl), true);
    TLcaProfileOptions o;
    // False only if the list is empty and the solution has no classes. The colour panels are then
    // left as they are.
    o.ClassList = list->count() > 0;
    if (o.ClassList) {
        for (int e = 0; e < list->count(); ++e) {
            QListWidgetItem* item = list->item(e);
            // Entries beyond G are disabled and not removed, so their check marks survive a look
            // at a smaller solution and count again for a larger one.
            item->setFlags(e < G ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
        }
        for (std::int32_t cl = 1; cl <= 12; ++cl) ShowPlotControl(ClassPanel(cl).c_str(), cl <= G);
        for (std::int32_t cl = 1; cl <= G; ++cl) {
            const QListWidgetItem* item = list->item(cl - 1);
            // Class cl stands in row cl - 1; place 0 of Classes is not set here.
            o.Classes[static_cast<std::size_t>(cl)] = IsItemEnabled(item) && IsItemChecked(item);
        }
    }
    // Starts at 0, unlike the loops above: Colours has a place 0 with a panel of its own, and
    // hidden panels are read as well.
    for (std::int32_t cl = 0; cl <= 12; ++cl) o.Colours[static_cast<std::size_t>(cl)] = ColourOf(c, ClassPanel(cl).c_str());
    o.Circles = IsChecked(c, "opt_cl_bul");
    o.Fill = IsChecked(c, "opt_cl_fill");
    // A combo box without a selection reports -1, which becomes size 0.
    o.BulletSize = std::max(C<QComboBox>("opt_cl_bullsize")->currentIndex(), 0);
    o.Numbers = IsChecked(c, "opt_cl_num");
    o.TrueProfiles = IsChecked(c, "opt_simcl");
    o.ReferenceLine = IsChecked(c, "opt_p05");
    kv::DrawLcaProfilePlot(PlotDrawing()->Canvas(), *data_, o, solution);
}

void TMainForm::DrawLcaAllocationHistogram(std::int32_t solution)
{
    const std::optional<std::int32_t> bars = PlotBarCount();
    if (!bars) return;
    // 100 bars pass without a question, 101 ask. The question comes before the drawing is opened,
    // and a no leaves the old picture standing.
    if (*bars > 100 && !services_.Prompts->AskYesNo("Are you sure you want " + IntText(*bars) + " bars?")) return;
    const TControlRegistry& c = controls_;
    const TAllocationHistogramOptions o{*bars, IsChecked(c, "opt_histobar"), IsChecked(c, "opt_histoline"),
                                        IsChecked(c, "opt_showgrid"), ColourOf(c, "histocolor")};
    // As in the person-fit histogram, the temporary drawing is gone before the box is checked.
    if (kv::DrawLcaAllocationHistogram(PlotDrawing()->Canvas(), *data_, o, solution))
        CheckQuietly(C<QCheckBox>("opt_histobar"));
}

}  // namespace kv
