/*
 * Compares estimation methods by drawing one polyline per method over a row of slots, which are
 * items in one plot and raw scores in the other. Each plot first scans the stored estimates for
 * their range, derives the scale from it and fixes both in a layout that the helpers share. Axes,
 * grid, numbers and frequencies come before the curves, so that the curves lie on top of the bars.
 * The layout's Person flag decides where a slot lies and which of a method's arrays is read.
 */
#include "estimate_plots.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "plot_frame.h"
#include "rm_format.h"

namespace kv {

// The entries stand in the order of the enumeration. Both plots loop over this table, so its order
// is also the order of drawing, and a later curve covers an earlier one where they meet.
const std::array<TEstimateCurveControls, EstimateCurveCount> EstimateCurveTable = {{
    {TEstimateCurve::Sim, "SIM", "plot_sim", "plot_sim_val", "plot_sim_col", colours::Black},
    {TEstimateCurve::Cml, "CML", "plot_cml1", "plot_cml1_val", "plot_cml_col", colours::Red},
    {TEstimateCurve::Pair, "PAIR", "plot_pair", "plot_pair_val", "plot_pair_col", colours::Green},
    {TEstimateCurve::PairCorr, "PAIR + corr", "plot_corr", "plot_corr_val", "plot_corr_col", colours::Teal},
    {TEstimateCurve::Uml1, "UML (Iter Sig)", "plot_uml1", "plot_uml1_val", "plot_uml1_col", colours::Navy},
    {TEstimateCurve::Uml2, "UML (Iter Eps)", "plot_uml2", "plot_uml2_val", "plot_uml2_col", colours::Blue},
    {TEstimateCurve::Minchi, "MINCHI", "plot_mchi", "plot_mchi_val", "plot_mchi_col", colours::Purple},
    {TEstimateCurve::Prox, "PROX", "plot_prox", "plot_prox_val", "plot_prox_col", colours::Gray},
    {TEstimateCurve::Warm, "WML (Warm)", "plot_warm", "plot_warm_val", "plot_warm_col", colours::Maroon},
}};

// Only an exact match is parsed, so ParseInt receives nothing but the five listed numbers; "15"
// matches none of them and gives 1.
std::int32_t BarHalfWidthOf(const std::string& item)
{
    for (const char* width : {"2", "5", "10", "20", "50"})
        if (item == width) return ParseInt(item);
    return 1;
}

namespace {

constexpr int m = PlotMargin;

// Where slots and values lie. Item slots are 1..k with their middles at x0 + i dx - dx/2, score
// slots 0..k at x0 + r dx + dx/2; a value v lies at yMid - v dy, a missing one on the axis.
struct TLayout {
    int W = 0;
    int H = 0;
    int x0 = m;
    int yMid = 0;
    long double dx = 0;
    long double dy = 0;
    bool Person = false;

    // The two forms differ because items count from 1 and scores from 0. With dx = 50 the first
    // slot's middle is 25 pixels right of the axis in both cases: item 1 at 50 - 25, score 0 at 0
    // + 25.
    long double Cx(std::int32_t j) const { return Person ? x0 + j * dx + dx / 2 : x0 + j * dx - dx / 2; }
    // Pixel rows grow downwards, so a positive value is subtracted to lie above the axis.
    long double Y(long double v) const { return yMid - MissingToZero(v) * dy; }
};

// R is the extent of the whole value scale and must not be 0, and k must be at least 1; both
// callers see to that before the call. With 400 pixels between the margins and R = 5, dy is 80 and
// a value of 2.5 lies 200 pixels above the axis.
TLayout Layout(const IPlotCanvas& canvas, std::int32_t k, long double R, bool person)
{
    TLayout l;
    l.W = canvas.Width();
    l.H = canvas.Height();
    l.yMid = (l.H - m) / 2 + m;
    l.dx = static_cast<long double>(l.W - 2 * m) / (person ? k + 1 : k);
    l.dy = (l.H - 2 * m) / R;
    l.Person = person;
    return l;
}

// j is a raw score when person is set, otherwise an item. Sim and Warm ignore the flag, having
// values for one side only, so the item plot has to leave out Warm and the person plot Sim;
// otherwise scores would be read as items or the reverse.
long double CurveValue(const TRMData& d, TEstimateCurve curve, bool person, std::int32_t j)
{
    switch (curve) {
    case TEstimateCurve::Sim: return d.SimItemParams[j][0];
    case TEstimateCurve::Cml: return person ? d.CmlKsi[j][0] : d.CmlSigma[j][0];
    case TEstimateCurve::Pair: return person ? d.PairKsi[j] : d.PairSigma[j];
    case TEstimateCurve::PairCorr: return person ? d.PairCorrKsi[j] : d.PairCorrSigma[j];
    case TEstimateCurve::Uml1: return person ? d.Uml1Ksi[j] : d.Uml1Sigma[j];
    case TEstimateCurve::Uml2: return person ? d.Uml2Ksi[j] : d.Uml2Sigma[j];
    case TEstimateCurve::Minchi: return person ? d.MinchiKsi[j] : d.MinchiSigma[j];
    case TEstimateCurve::Prox: return person ? d.ProxKsi[j] : d.ProxSigma[j];
    case TEstimateCurve::Warm: return d.WleKsi[j][0];
    }
    // Reached only with a value outside the enumeration.
    return MissingValue;
}

// The smallest and largest present value, both starting at 0.
struct TValueRange {
    // Starting at 0 keeps the axis value inside the range: the values 0.5 and 2 give 0..2, not
    // 0.5..2.
    long double Lo = 0;
    long double Hi = 0;
    void Take(long double v)
    {
        // The missing mark is no estimate and must not stretch the scale.
        if (IsMissing(v)) return;
        Lo = std::min(Lo, v);
        Hi = std::max(Hi, v);
    }
};

void DrawAxes(IPlotCanvas& c, const TLayout& l)
{
    c.SetPenColour(colours::Black);
    c.MoveTo(l.x0, m);
    c.LineTo(l.x0, l.yMid);
    c.LineTo(l.W - m, l.yMid);
    c.MoveTo(l.x0, l.yMid);
    c.LineTo(l.x0, l.H - m);
    drawarrow(c, l.x0, m, 'u');
    drawarrow(c, l.x0, l.H - m, 'd');
    drawarrow(c, l.W - m, l.yMid, 'r');
    TextInside(c, l.W - m + 12, l.yMid - 5, l.Person ? "r" : "i");
    if (l.Person) TextInside(c, l.x0 - 10, l.yMid, "0");
}

// Lines at the whole values of the range on the scale rounded to whole pixels, numbered.
void DrawGrid(IPlotCanvas& c, const TLayout& l, const TValueRange& range)
{
    const std::int32_t step = PixelRound(l.dy);
    // The bounds are widened to whole numbers, so a range of -1.3..2.1 asks for lines from -2 to
    // 3. The step is passed as negative because larger values lie on smaller rows.
    const TGridSteps steps = VisibleGridSteps(std::floor(range.Lo), std::ceil(range.Hi), l.yMid, -step, l.H);
    c.SetPenColour(colours::GridGrey);
    if (l.Person) c.SetPenStyle(TPenStyle::Dot);
    for (std::int64_t v = steps.First; v <= steps.Last; ++v) {
        const int y = static_cast<int>(l.yMid - v * step);
        // A line at 0 would paint the axis grey, so that value gets only its number.
        if (v != 0) {
            c.MoveTo(l.x0, y);
            c.LineTo(l.W - m, y);
        }
        TextInside(c, l.x0 - 15, y - 5, IntText(v));
    }
    if (l.Person) c.SetPenStyle(TPenStyle::Solid);
}

void DrawSlotNumbers(IPlotCanvas& c, const TLayout& l, std::int32_t first, std::int32_t last)
{
    c.SetBrush(colours::White);
    for (std::int32_t j = first; j <= last; ++j) TextInside(c, PixelRound(l.Cx(j)) - 2, l.yMid + 1, IntText(j));
}

// Bars, a line and percentage labels of the shares of slots first..last. shown is what the bars
// and labels show, plain what the line follows.
template <class Shown, class Plain>
void DrawFrequencies(IPlotCanvas& c, const TLayout& l, const TEstimatePlotOptions& o, std::int32_t first,
                     std::int32_t last, Shown shown, Plain plain)
{
    // The height of a share of 1: half the space between the margins for scores, one unit of the
    // value scale for items. With 400 pixels and R = 5, a share of 0.5 is 100 pixels high for
    // scores and 40 for items.
    const long double hF = l.Person ? static_cast<long double>((l.H - 2 * m) / 2) : l.dy;
    const std::int32_t w = o.BarHalfWidth;
    c.SetPenColour(o.BarColour);
    c.SetBrush(o.BarColour);
    if (o.Bars)
        for (std::int32_t j = first; j <= last; ++j)
            c.Rectangle(PixelRound(l.Cx(j) - w), PixelRound(l.yMid - shown(j) * hF), PixelRound(l.Cx(j) + w), l.yMid);
    if (o.Line) {
        std::vector<QPoint> points;
        for (std::int32_t j = first; j <= last; ++j) points.push_back(PixelPoint(l.Cx(j), l.yMid - plain(j) * hF));
        c.Polyline(points);
    }
    // Reset before the early return below, so that what follows does not inherit the bar colour
    // even when no labels are drawn.
    c.SetPenColour(colours::Black);
    c.SetBrush(colours::White);
    if (!o.Values) return;
    const int dxText = l.Person ? 12 : 18;
    const int dyText = l.Person ? 20 : 25;
    const int width = l.Person ? 4 : 6;
    for (std::int32_t j = first; j <= last; ++j) {
        const long double p = shown(j);
        // Shares are written as percentages: 0.253 becomes 25.3.
        TextInside(c, PixelRound(l.Cx(j) - dxText), PixelRound(l.yMid - p * hF - dyText), FormatExt(100 * p, width, 1));
    }
}

// A method's polyline through slots first..last and its value labels over labelFirst..labelLast.
void DrawCurve(IPlotCanvas& c, const TLayout& l, const TRMData& d, const TEstimatePlotOptions& o, TEstimateCurve curve,
               std::int32_t first, std::int32_t last, std::int32_t labelFirst, std::int32_t labelLast)
{
    const TCurveOptions& co = o.Curve(curve);
    c.SetPenColour(co.Colour);
    std::vector<QPoint> points;
    // Each slot adds a point, also where the estimate is missing, so the line drops to the axis
    // there instead of joining its neighbours.
    for (std::int32_t j = first; j <= last; ++j) points.push_back(PixelPoint(l.Cx(j), l.Y(CurveValue(d, curve, l.Person, j))));
    c.Polyline(points);
    if (!co.Values) return;
    for (std::int32_t j = labelFirst; j <= labelLast; ++j) {
        const long double v = CurveValue(d, curve, l.Person, j);
        TextInside(c, PixelRound(l.Cx(j) + 5), PixelRound(l.Y(v)), FormatExt(v, 6, 3));
    }
}

}  // namespace

void DrawItemEstimatesPlot(IPlotCanvas& canvas, const TRMData& data, const TEstimatePlotOptions& options)
{
    const std::int32_t k = data.RunItemCount;
    if (k < 1) return;
    TValueRange range;
    for (std::int32_t i = 1; i <= k; ++i) {
        range.Take(data.CmlSigma[i][0]);
        range.Take(data.PairSigma[i]);
        range.Take(data.PairCorrSigma[i]);
        range.Take(data.Uml1Sigma[i]);
        range.Take(data.Uml2Sigma[i]);
        range.Take(data.MinchiSigma[i]);
        // Under the same condition as the SIM curve below, so that difficulties left from an older
        // simulation cannot change the scale.
        if (data.DataSource == 31) range.Take(data.SimItemParams[i][0]);
    }
    // Twice the largest size leaves equal room for both signs: a range of -1.2..2 gives R = 4.
    long double R = 2 * std::max(std::fabs(range.Hi), std::fabs(range.Lo));
    // All estimates are missing or 0; without this the layout would divide by 0.
    if (R == 0) R = 1;
    // The cap keeps one runaway estimate from flattening the other curves; values beyond 10 in
    // size no longer fit the scale.
    if (R > 20) R = 20;

    const TLayout l = Layout(canvas, k, R, false);
    DrawAxes(canvas, l);
    if (options.Grid) DrawGrid(canvas, l, range);
    if (options.XLabels) DrawSlotNumbers(canvas, l, 1, k);
    if (options.Frequencies) {
        // Items have no cumulative form, so bars, labels and line all use the same share.
        const auto share = [&data](std::int32_t i) { return data.ItemProportion[i][0]; };
        DrawFrequencies(canvas, l, options, 1, k, share, share);
    }
    for (const TEstimateCurveControls& curve : EstimateCurveTable) {
        // Warm estimates are stored by score and have no place in a plot by item.
        if (curve.Curve == TEstimateCurve::Warm || !options.Curve(curve.Curve).Draw) continue;
        // Only Rasch-model simulations (source 31) write the generating difficulties that SIM
        // shows; after any other simulation the array holds an older set.
        if (curve.Curve == TEstimateCurve::Sim && data.DataSource != 31) continue;
        if (curve.Curve == TEstimateCurve::PairCorr && !data.PairCorrectionApplied) continue;
        DrawCurve(canvas, l, data, options, curve.Curve, 1, k, 1, k);
    }
}

void DrawPersonEstimatesPlot(IPlotCanvas& canvas, const TRMData& data, const TEstimatePlotOptions& options)
{
    const std::int32_t k = data.RunItemCount;
    if (k < 1) return;
    TValueRange range;
    for (std::int32_t r = 1; r <= k; ++r) {
        range.Take(data.CmlKsi[r][0]);
        range.Take(data.PairKsi[r]);
        range.Take(data.Uml1Ksi[r]);
        range.Take(data.Uml2Ksi[r]);
        range.Take(data.MinchiKsi[r]);
    }
    // Warm's weighted likelihood stays finite at the extreme scores, so score 0 is included here,
    // while the other methods start at 1.
    for (std::int32_t r = 0; r <= k; ++r) range.Take(data.WleKsi[r][0]);
    // Beyond these limits the plot is given up before anything is drawn, unlike the item plot,
    // which caps its scale.
    if (range.Lo < -20 || range.Hi > 20) return;
    // Rounded up to a whole number first: a range of -2.3..3.1 gives 4 and so R = 8.
    long double R = 2 * std::ceil(std::max(std::fabs(range.Hi), std::fabs(range.Lo)));
    if (R == 0) R = 1;

    const TLayout l = Layout(canvas, k, R, true);
    DrawAxes(canvas, l);
    if (options.Grid) DrawGrid(canvas, l, range);
    if (options.XLabels) DrawSlotNumbers(canvas, l, 0, k);
    if (options.Frequencies) {
        const auto plain = [&data](std::int32_t r) { return data.ScoreProportion[r][0]; };
        const auto cumulative = [&data](std::int32_t r) { return data.ScoreCumulative[r][0]; };
        // Only bars and labels change to the cumulative shares. For shares 0.2, 0.5 and 0.3 the
        // bars rise to 0.2, 0.7 and 1.0, while the line still follows the single shares.
        if (options.Cumulative) DrawFrequencies(canvas, l, options, 0, k, cumulative, plain);
        else DrawFrequencies(canvas, l, options, 0, k, plain, plain);
    }
    for (const TEstimateCurveControls& curve : EstimateCurveTable) {
        if (curve.Curve == TEstimateCurve::Sim || !options.Curve(curve.Curve).Draw) continue;
        // Only this line runs through scores 0 and k; the others stop one short at both ends.
        if (curve.Curve == TEstimateCurve::Warm) DrawCurve(canvas, l, data, options, curve.Curve, 0, k, 0, k);
        else if (curve.Curve == TEstimateCurve::Prox) DrawCurve(canvas, l, data, options, curve.Curve, 1, k - 1, 1, k);
        else DrawCurve(canvas, l, data, options, curve.Curve, 1, k - 1, 1, k - 1);
    }
}

}  // namespace kv
