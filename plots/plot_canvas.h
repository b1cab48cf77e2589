// The surface every plot draws on: a small canvas with a pen, a brush and a font, addressed in
// whole pixels with y growing downward. Two canvases implement it: a QPainter on a QImage (the
// window's picture, bitmap files, the clipboard) and a recording canvas that keeps every call
// with its coordinates and colours (tests, benchmarks).
//
// Corner convention of rectangles and ellipses: the shape from (x1, y1) to (x2, y2) covers the
// pixels x1..x2-1 and y1..y2-1, so that filling (1, 1) to (W-1, H-1) of a W x H image leaves
// exactly a one-pixel frame.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QSize>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

// The sixteen classic named colours, and the light grey of grid and reference lines.
namespace colours {
inline constexpr QColor Black{0, 0, 0};
inline constexpr QColor Maroon{128, 0, 0};
inline constexpr QColor Green{0, 128, 0};
inline constexpr QColor Olive{128, 128, 0};
inline constexpr QColor Navy{0, 0, 128};
inline constexpr QColor Purple{128, 0, 128};
inline constexpr QColor Teal{0, 128, 128};
inline constexpr QColor Gray{128, 128, 128};
inline constexpr QColor Silver{192, 192, 192};
inline constexpr QColor Red{255, 0, 0};
inline constexpr QColor Lime{0, 255, 0};
inline constexpr QColor Yellow{255, 255, 0};
inline constexpr QColor Blue{0, 0, 255};
inline constexpr QColor Fuchsia{255, 0, 255};
inline constexpr QColor Aqua{0, 255, 255};
inline constexpr QColor White{255, 255, 255};
inline constexpr QColor GridGrey{204, 204, 204};
}  // namespace colours

// Pixel positions are kept within this distance of the origin: far outside any image, yet small
// enough for the painter's fixed-point arithmetic.
inline constexpr std::int32_t PixelBand = 1 << 22;

// A computed pixel position as a whole pixel: rounded half to even after clamping to the band
// (a value that is no number goes to the low end), so that no value overflows the conversion.
std::int32_t PixelRound(long double v);
inline QPoint PixelPoint(long double x, long double y) { return {PixelRound(x), PixelRound(y)}; }
// The same position with its fraction cut (toward zero) instead of rounded.
std::int32_t PixelTrunc(long double v);

enum class TPenStyle { Solid, Dot };

class IPlotCanvas {
public:
    virtual ~IPlotCanvas() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;

    virtual void SetPenColour(const QColor& colour) = 0;
    virtual void SetPenStyle(TPenStyle style) = 0;
    virtual void SetBrush(const QColor& colour) = 0;

    // A line from the pen position to (x, y), which becomes the pen position.
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    // Lines through the points in order; the pen position is left alone.
    virtual void Polyline(const std::vector<QPoint>& points) = 0;
    // Outline in the pen, inside in the brush.
    virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
    // The brush alone.
    virtual void FillRect(int x1, int y1, int x2, int y2) = 0;
    // Outline in the pen, inside in the brush, inscribed in the rectangle.
    virtual void Ellipse(int x1, int y1, int x2, int y2) = 0;
    // Black text in the canvas's font with its top left corner at (x, y), on a box of the brush.
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    // The box TextOut fills for the text: its advance in the canvas's font by the font's height.
    virtual QSize TextSize(const std::string& text) const = 0;
    // Single pixels in one colour; points outside the image leave no mark.
    virtual void Pixels(const std::vector<QPoint>& points, const QColor& colour) = 0;
};

// A QPainter on a QImage. The image must outlive the canvas; it holds the painter until it is
// destroyed. A canvas starts with a black solid pen, a white brush and the given font.
class TQImageCanvas : public IPlotCanvas {
public:
    TQImageCanvas(QImage& image, const QFont& font);
    TQImageCanvas(const TQImageCanvas&) = delete;
    TQImageCanvas& operator=(const TQImageCanvas&) = delete;

    int Width() const override { return image_->width(); }
    int Height() const override { return image_->height(); }
    void SetPenColour(const QColor& colour) override;
    void SetPenStyle(TPenStyle style) override;
    void SetBrush(const QColor& colour) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Polyline(const std::vector<QPoint>& points) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void FillRect(int x1, int y1, int x2, int y2) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void TextOut(int x, int y, const std::string& text) override;
    QSize TextSize(const std::string& text) const override;
    void Pixels(const std::vector<QPoint>& points, const QColor& colour) override;

private:
    void ApplyPen();

    QImage* image_;
    QPainter painter_;
    QFontMetrics metrics_;
    QColor pen_{colours::Black};
    TPenStyle style_ = TPenStyle::Solid;
    QColor brush_{colours::White};
    QPoint at_;
};

// One call that put something on a recording canvas, with the pen and brush it was drawn with.
enum class TCanvasOp { Line, Polyline, Rectangle, FillRect, Ellipse, Text, Pixels };

struct TCanvasCall {
    TCanvasOp Op = TCanvasOp::Line;
    std::vector<QPoint> Points;  // line: from, to; rectangles and ellipses: the two corners
    std::string Text;
    QColor Pen;                  // for pixels: their colour
    TPenStyle Style = TPenStyle::Solid;
    QColor Brush;
};

// "line 25,25 25,137 pen #000000 solid brush #ffffff", for messages of failed tests.
std::string Describe(const TCanvasCall& call);

// Its texts are measured in the font it is given, as the image canvas of that font measures them;
// the window's recorder and a test that compares with it give the font of the window's picture.
class TRecordingCanvas : public IPlotCanvas {
public:
    TRecordingCanvas(int width, int height, const QFont& font = QFont()) : width_(width), height_(height), font_(font) {}

    std::vector<TCanvasCall> Calls;

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetPenColour(const QColor& colour) override { pen_ = colour; }
    void SetPenStyle(TPenStyle style) override { style_ = style; }
    void SetBrush(const QColor& colour) override { brush_ = colour; }
    void MoveTo(int x, int y) override { at_ = {x, y}; }
    void LineTo(int x, int y) override;
    void Polyline(const std::vector<QPoint>& points) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void FillRect(int x1, int y1, int x2, int y2) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void TextOut(int x, int y, const std::string& text) override;
    QSize TextSize(const std::string& text) const override;
    void Pixels(const std::vector<QPoint>& points, const QColor& colour) override;

    // The calls of one kind, in drawing order.
    std::vector<TCanvasCall> Of(TCanvasOp op) const;

private:
    void Add(TCanvasOp op, std::vector<QPoint> points, std::string text = {});

    int width_;
    int height_;
    QFont font_;
    // Made at the first text: a canvas that writes none needs no fonts.
    mutable std::optional<QFontMetrics> metrics_;
    QColor pen_{colours::Black};
    TPenStyle style_ = TPenStyle::Solid;
    QColor brush_{colours::White};
    QPoint at_;
};

// Sends every call to two canvases; sizes, and the sizes of texts, are those of the first.
class TTeeCanvas : public IPlotCanvas {
public:
    TTeeCanvas(IPlotCanvas& first, IPlotCanvas& second) : a_(&first), b_(&second) {}

    int Width() const override { return a_->Width(); }
    int Height() const override { return a_->Height(); }
    void SetPenColour(const QColor& colour) override;
    void SetPenStyle(TPenStyle style) override;
    void SetBrush(const QColor& colour) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Polyline(const std::vector<QPoint>& points) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void FillRect(int x1, int y1, int x2, int y2) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;
    void TextOut(int x, int y, const std::string& text) override;
    QSize TextSize(const std::string& text) const override { return a_->TextSize(text); }
    void Pixels(const std::vector<QPoint>& points, const QColor& colour) override;

private:
    IPlotCanvas* a_;
    IPlotCanvas* b_;
};

}  // namespace kv
