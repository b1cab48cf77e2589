// Shared pieces of the plot tests: a cleared record of the run's own k, and views of what a
// recording canvas kept.
#pragma once

#include <gtest/gtest.h>

#include <QPoint>
#include <memory>
#include <string>
#include <vector>

#include "plot_canvas.h"
#include "rm_record.h"

namespace kv::test {

// A cleared record whose run had k items (its own k; ItemCount is left at 0 to show that the
// plots read the run's).
std::unique_ptr<TRMData> PlotRecord(std::int32_t k);

// The calls of one kind, described one a line, for readable failures.
std::vector<std::string> Described(const TRecordingCanvas& canvas, TCanvasOp op);
std::vector<std::string> Described(const std::vector<TCanvasCall>& calls);

// The texts written, with their places: "x,y text".
std::vector<std::string> Texts(const TRecordingCanvas& canvas);

// A text asked for at (x, y) near an edge as Texts() lists it once moved inside the frame. The
// canvas measures it, so that the expectation holds whatever fonts the machine has.
std::string MovedInside(const IPlotCanvas& canvas, int x, int y, const std::string& text);

// The lines drawn: "x1,y1 x2,y2".
std::vector<std::string> Lines(const TRecordingCanvas& canvas);

// The points of a polyline as "x,y x,y ...".
std::string PointsOf(const TCanvasCall& call);

}  // namespace kv::test
