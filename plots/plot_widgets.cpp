/*
 * Keeps a plot's picture apart from its painting: a TPlotDrawing draws into the image's picture,
 * and its destructor asks for the repaint that shows it. The two helpers work through event
 * filters that return false, so the watched widgets still handle their events themselves.
 */
#include "plot_widgets.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <utility>

namespace kv {

TPlotImage::TPlotImage(QWidget* parent) : QWidget(parent) {}

QImage& TPlotImage::PictureForDrawing()
{
    const QSize size(std::max(width(), 1), std::max(height(), 1));
    if (picture_.isNull() || picture_.size() != size) {
        picture_ = QImage(size, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so it is filled before anything draws on it.
        picture_.fill(Qt::white);
    }
    return picture_;
}

void TPlotImage::EmptyPicture()
{
    picture_ = QImage();
    update();
}

void TPlotImage::paintEvent(QPaintEvent*)
{
    if (picture_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(rect(), picture_);
}

TPlotDrawing::TPlotDrawing(TPlotImage& image, IPlotCanvas* recorder)
    : image_(&image), canvas_(image.PictureForDrawing(), image.font())
{
    if (recorder == nullptr) return;
    // The tee is built on canvas_, which therefore has to be declared before tee_ in the class.
    tee_.emplace(canvas_, *recorder);
    // The recorder starts each drawing as the image's canvas does.
    recorder->SetPenColour(colours::Black);
    recorder->SetPenStyle(TPenStyle::Solid);
    recorder->SetBrush(colours::White);
}

TPlotDrawing::~TPlotDrawing() { image_->update(); }

TOverlayPlacement::TOverlayPlacement(QWidget* anchor, QWidget* overlay) : QObject(anchor), anchor_(anchor), overlay_(overlay)
{
    anchor->installEventFilter(this);
    if (overlay->parentWidget() != nullptr) overlay->parentWidget()->installEventFilter(this);
    Place();
}

void TOverlayPlacement::SetWidth(int width)
{
    width_ = width;
    Place();
}

bool TOverlayPlacement::eventFilter(QObject* watched, QEvent* event)
{
    // Place changes only the overlay, whose own events are not watched, so it cannot set itself
    // off again.
    if ((watched == anchor_ || watched == overlay_->parentWidget())
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
        Place();
    return false;
}

void TOverlayPlacement::Place()
{
    QWidget* parent = overlay_->parentWidget();
    // mapTo needs the overlay's parent to be an ancestor of the anchor; it also covers an anchor
    // nested several widgets deep.
    const QPoint at = parent != nullptr ? anchor_->mapTo(parent, QPoint(0, 0)) : anchor_->pos();
    overlay_->setGeometry(at.x(), at.y(), width_ > 0 ? width_ : anchor_->width(), anchor_->height());
    overlay_->raise();
}

TEventWatch::TEventWatch(QWidget* watched, QEvent::Type type, std::function<void()> onEvent)
    : QObject(watched), type_(type), onEvent_(std::move(onEvent))
{
    watched->installEventFilter(this);
}

bool TEventWatch::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == type_) onEvent_();
    return false;
}

}  // namespace kv
