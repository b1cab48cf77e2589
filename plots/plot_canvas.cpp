/*
 * Carries plot drawing out in pixels on a QImage, as a list of recorded calls, or as both at once.
 * Pen, brush and position persist between calls, so a caller sets them before it draws. The image
 * canvas keeps its own copy of the pen and puts it back into the painter after text or pixels have
 * used another, while the brush goes to the painter only where something is filled. Both canvases
 * measure text through one helper, so with the same font a layout computed on either agrees.
 */
#include "plot_canvas.h"

#include <QFontMetrics>
#include <QPen>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <utility>

#include "kv_core.h"

namespace kv {

namespace {

long double InPixelBand(long double v)
{
    // The band is a whole number, so rounding a clamped value cannot carry it outside again.
    constexpr long double band = PixelBand;
    // The comparison is negated because a NaN fails every comparison: v < -band would let it
    // through to the integer cast, which is undefined for it.
    if (!(v >= -band)) return -band;  // also a value that is no number
    return v > band ? band : v;
}

}  // namespace

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
std::int32_t PixelRound(long double v) { return static_cast<std::int32_t>(RoundHalfEven(InPixelBand(v))); }

// Clamped first like PixelRound, then cut: 2.7 gives 2 and -2.7 gives -2.
std::int32_t PixelTrunc(long double v) { return static_cast<std::int32_t>(InPixelBand(v)); }

namespace {

// The pixels x1..x2-1 and y1..y2-1, whichever corner comes first.
QRect CoveredRect(int x1, int y1, int x2, int y2)
{
    // Corners (10, 5) and (4, 9) become left 4, top 5, width 6, height 4, that is pixels 4..9 by
    // 5..8. Equal coordinates give a zero size, which the callers skip as empty.
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    return QRect(x1, y1, x2 - x1, y2 - y1);
}

QString Utf8(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The box TextOut fills for a text: its advance in the font by the font's height.
QSize FilledBox(const QFontMetrics& metrics, const QString& text) { return {metrics.horizontalAdvance(text), metrics.height()}; }

}  // namespace

// ---- QPainter on a QImage ----------------------------------------------------------------------

TQImageCanvas::TQImageCanvas(QImage& image, const QFont& font) : image_(&image), metrics_(font)
{
    // The null test comes first, so the painter is begun only on an image with pixels; begin
    // itself fails when another painter is active on the image.
    if (image.isNull() || !painter_.begin(&image)) RaiseInternalError("plot image cannot be painted");
    painter_.setRenderHint(QPainter::Antialiasing, false);
    // The same font as in metrics_; otherwise the box filled behind a text would not fit its
    // glyphs.
    painter_.setFont(font);
    // A newly begun painter has its own default pen, so the members' initial pen has to be
    // installed here.
    ApplyPen();
}

void TQImageCanvas::ApplyPen()
{
    // A cosmetic one-pixel pen whose lines leave out their last pixel, as polylines of the
    // system's own drawing do; a line's end is then drawn by the line that starts there.
    QPen pen(pen_, 0, style_ == TPenStyle::Dot ? Qt::DotLine : Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter_.setPen(pen);
}

void TQImageCanvas::SetPenColour(const QColor& colour)
{
    pen_ = colour;
    ApplyPen();
}

void TQImageCanvas::SetPenStyle(TPenStyle style)
{
    style_ = style;
    ApplyPen();
}

// Only remembered: the painter's own brush is set just for the length of an ellipse, and fills
// name the colour themselves.
void TQImageCanvas::SetBrush(const QColor& colour) { brush_ = colour; }

void TQImageCanvas::MoveTo(int x, int y) { at_ = QPoint(x, y); }

void TQImageCanvas::LineTo(int x, int y)
{
    const QPoint to(x, y);
    painter_.drawLine(at_, to);
    at_ = to;
}

void TQImageCanvas::Polyline(const std::vector<QPoint>& points)
{
    // One point makes no line. The recording canvas keeps such a call all the same.
    if (points.size() < 2) return;
    painter_.drawPolyline(points.data(), static_cast<int>(points.size()));
}

void TQImageCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    const QRect r = CoveredRect(x1, y1, x2, y2);
    if (r.isEmpty()) return;
    // Filled before outlining, since the fill also covers the border pixels and would erase the
    // outline. From (10, 10) to (20, 15) the fill is 10 by 5, and the outline, drawn with size 9
    // by 4, runs along its edge pixels.
    painter_.fillRect(r, brush_);
    painter_.setBrush(Qt::NoBrush);
    // The outline of a painter's rectangle covers one pixel more than its size.
    painter_.drawRect(r.adjusted(0, 0, -1, -1));
}

void TQImageCanvas::FillRect(int x1, int y1, int x2, int y2)
{
    const QRect r = CoveredRect(x1, y1, x2, y2);
    if (!r.isEmpty()) painter_.fillRect(r, brush_);
}

void TQImageCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    const QRect r = CoveredRect(x1, y1, x2, y2);
    if (r.isEmpty()) return;
    // The painter fills and outlines an ellipse in one call, so the brush is lent to it and taken
    // away again afterwards.
    painter_.setBrush(brush_);
    painter_.drawEllipse(r.adjusted(0, 0, -1, -1));
    painter_.setBrush(Qt::NoBrush);
}

void TQImageCanvas::TextOut(int x, int y, const std::string& text)
{
    const QString s = Utf8(text);
    painter_.fillRect(QRect(QPoint(x, y), FilledBox(metrics_, s)), brush_);
    // Text is black whatever the current pen; pen_ is untouched, so ApplyPen can restore the
    // caller's pen below.
    painter_.setPen(QPen(colours::Black));
    // The painter places text by its baseline, so the ascent is added to make y the top of the
    // box.
    painter_.drawText(QPoint(x, y + metrics_.ascent()), s);
    ApplyPen();
}

QSize TQImageCanvas::TextSize(const std::string& text) const
{
    return FilledBox(metrics_, Utf8(text));
}

void TQImageCanvas::Pixels(const std::vector<QPoint>& points, const QColor& colour)
{
    if (points.empty()) return;
    painter_.setPen(QPen(colour, 0));
    painter_.drawPoints(points.data(), static_cast<int>(points.size()));
    ApplyPen();
}

// ---- recording canvas --------------------------------------------------------------------------

std::string Describe(const TCanvasCall& call)
{
    // Indexed by the enumerator's value: the names must stay in the order of TCanvasOp, with one
    // for each operation.
    static const char* const names[] = {"line", "polyline", "rectangle", "fill", "ellipse", "text", "pixels"};
    std::string s = names[static_cast<int>(call.Op)];
    for (const QPoint& p : call.Points) s += " " + std::to_string(p.x()) + "," + std::to_string(p.y());
    if (call.Op == TCanvasOp::Text) s += " '" + call.Text + "'";
    // The colour name is #rrggbb without alpha, so colours differing in alpha alone read the same.
    s += " pen " + call.Pen.name().toStdString() + (call.Style == TPenStyle::Dot ? " dotted" : " solid");
    s += " brush " + call.Brush.name().toStdString();
    return s;
}

void TRecordingCanvas::Add(TCanvasOp op, std::vector<QPoint> points, std::string text)
{
    // The state is copied into the call, so later pen or brush changes leave recorded calls as
    // they were.
    TCanvasCall call;
    call.Op = op;
    call.Points = std::move(points);
    call.Text = std::move(text);
    call.Pen = pen_;
    call.Style = style_;
    call.Brush = brush_;
    Calls.push_back(std::move(call));
}

void TRecordingCanvas::LineTo(int x, int y)
{
    // MoveTo records nothing; storing both ends makes the line complete by itself.
    Add(TCanvasOp::Line, {at_, QPoint(x, y)});
    at_ = QPoint(x, y);
}

void TRecordingCanvas::Polyline(const std::vector<QPoint>& points) { Add(TCanvasOp::Polyline, points); }

void TRecordingCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    // Corners are kept as given, neither ordered nor tested for an empty area, unlike on the image
    // canvas.
    Add(TCanvasOp::Rectangle, {QPoint(x1, y1), QPoint(x2, y2)});
}

void TRecordingCanvas::FillRect(int x1, int y1, int x2, int y2)
{
    Add(TCanvasOp::FillRect, {QPoint(x1, y1), QPoint(x2, y2)});
}

void TRecordingCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    Add(TCanvasOp::Ellipse, {QPoint(x1, y1), QPoint(x2, y2)});
}

void TRecordingCanvas::TextOut(int x, int y, const std::string& text) { Add(TCanvasOp::Text, {QPoint(x, y)}, text); }

QSize TRecordingCanvas::TextSize(const std::string& text) const
{
    if (!metrics_) metrics_.emplace(font_);
    return FilledBox(*metrics_, Utf8(text));
}

void TRecordingCanvas::Pixels(const std::vector<QPoint>& points, const QColor& colour)
{
    // Add takes its colour from pen_, so the pixels' colour stands in for it during the call and
    // the caller's pen returns afterwards.
    const QColor pen = pen_;
    pen_ = colour;
    Add(TCanvasOp::Pixels, points);
    pen_ = pen;
}

std::vector<TCanvasCall> TRecordingCanvas::Of(TCanvasOp op) const
{
    std::vector<TCanvasCall> calls;
    std::copy_if(Calls.begin(), Calls.end(), std::back_inserter(calls),
                 [op](const TCanvasCall& c) { return c.Op == op; });
    return calls;
}

// ---- both at once ------------------------------------------------------------------------------

void TTeeCanvas::SetPenColour(const QColor& colour)
{
    // Each canvas holds its own state, so changes of state go to both just as drawing does.
    a_->SetPenColour(colour);
    b_->SetPenColour(colour);
}

void TTeeCanvas::SetPenStyle(TPenStyle style)
{
    a_->SetPenStyle(style);
    b_->SetPenStyle(style);
}

void TTeeCanvas::SetBrush(const QColor& colour)
{
    a_->SetBrush(colour);
    b_->SetBrush(colour);
}

void TTeeCanvas::MoveTo(int x, int y)
{
    // Without this the second canvas would start its next line from an old position.
    a_->MoveTo(x, y);
    b_->MoveTo(x, y);
}

void TTeeCanvas::LineTo(int x, int y)
{
    a_->LineTo(x, y);
    b_->LineTo(x, y);
}

void TTeeCanvas::Polyline(const std::vector<QPoint>& points)
{
    a_->Polyline(points);
    b_->Polyline(points);
}

void TTeeCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    a_->Rectangle(x1, y1, x2, y2);
    b_->Rectangle(x1, y1, x2, y2);
}

void TTeeCanvas::FillRect(int x1, int y1, int x2, int y2)
{
    a_->FillRect(x1, y1, x2, y2);
    b_->FillRect(x1, y1, x2, y2);
}

void TTeeCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    a_->Ellipse(x1, y1, x2, y2);
    b_->Ellipse(x1, y1, x2, y2);
}

void TTeeCanvas::TextOut(int x, int y, const std::string& text)
{
    // A position worked out from the first canvas's text sizes goes to the second unchanged, even
    // if its font measures differently.
    a_->TextOut(x, y, text);
    b_->TextOut(x, y, text);
}

void TTeeCanvas::Pixels(const std::vector<QPoint>& points, const QColor& colour)
{
    a_->Pixels(points, colour);
    b_->Pixels(points, colour);
}

}  // namespace kv
