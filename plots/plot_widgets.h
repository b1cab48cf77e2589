// The widgets of the plot page: the drawing surface that owns the picture, and two small event
// helpers (a widget kept over another's place, a callback on an event of a widget).
#pragma once

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QWidget>
#include <functional>
#include <optional>

#include "plot_canvas.h"

namespace kv {

// The drawing surface. It owns a picture that plots draw into outside paint events; a paint event
// only shows it, stretched to the widget. An empty picture shows nothing, so that what lies below
// (the panel's caption) shows through.
class TPlotImage : public QWidget {
    Q_OBJECT

public:
    explicit TPlotImage(QWidget* parent = nullptr);

    const QImage& Picture() const { return picture_; }
    // The picture to draw on: a new one of the widget's size (at least 1 x 1) when it is empty or
    // has another size, else the present one.
    QImage& PictureForDrawing();
    void EmptyPicture();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

// One drawing on a plot image: a canvas on its picture (made to the widget's size first), which
// also sends every call to a recorder when one is given. The widget shows the picture anew when
// the drawing ends.
class TPlotDrawing {
public:
    TPlotDrawing(TPlotImage& image, IPlotCanvas* recorder);
    ~TPlotDrawing();
    TPlotDrawing(const TPlotDrawing&) = delete;
    TPlotDrawing& operator=(const TPlotDrawing&) = delete;

    IPlotCanvas& Canvas() { return tee_ ? static_cast<IPlotCanvas&>(*tee_) : canvas_; }

private:
    TPlotImage* image_;
    TQImageCanvas canvas_;
    std::optional<TTeeCanvas> tee_;
};

// Keeps a widget over the place of an anchor widget in a layout: the anchor's position and height,
// and either the anchor's width or a wider one, so that the widget can lie over its neighbours.
// Both must share a parent window; the helper is a child of the anchor.
class TOverlayPlacement : public QObject {
public:
    TOverlayPlacement(QWidget* anchor, QWidget* overlay);
    // 0: the anchor's width.
    void SetWidth(int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();

    QWidget* anchor_;
    QWidget* overlay_;
    int width_ = 0;
};

// Calls a function at every event of one type that reaches the watched widget, before the widget
// handles it; a child of that widget.
class TEventWatch : public QObject {
public:
    TEventWatch(QWidget* watched, QEvent::Type type, std::function<void()> onEvent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QEvent::Type type_;
    std::function<void()> onEvent_;
};

}  // namespace kv
