// The plot list's dispatcher and the services every plot of the window shares: the cleared image,
// arrow heads, the colour dialog; and the lines a new data set leaves no results for.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>
#include <QTimer>

#include "handlers.h"
#include "mainform.h"
#include "plot_frame.h"
#include "plot_list.h"
#include "plot_widgets.h"
#include "rm_format.h"

namespace kv {

void TMainForm::ConnectPlotHandlers()
{
    auto* list = C<QListWidget>("SelectPlotBox");
    // A line draws when it becomes the selected one, whether by a click, the keys or code. A
    // mouse press selects its line before anything else is told of it, so the press draws; the
    // click that follows draws again only when its press left the selection as it was (a click on
    // the line already selected redraws it).
    new TEventWatch(list->viewport(), QEvent::MouseButtonPress, [this] { plotSelectedSincePress_ = false; });
    connect(list, &QListWidget::itemSelectionChanged, this, [this] {
        plotSelectedSincePress_ = true;
        Guarded(services_, [this] { SelectPlotBoxClick(); });
    });
    connect(list, &QListWidget::itemClicked, this, [this] {
        const bool drawn = plotSelectedSincePress_;
        plotSelectedSincePress_ = false;
        if (!drawn) Guarded(services_, [this] { SelectPlotBoxClick(); });
    });
    connect(C<QPushButton>("SavePlotBut"), &QPushButton::clicked, this, GuardedSlot(this, &TMainForm::SavePlotButClick));
    connect(C<QPushButton>("plot2clip"), &QPushButton::clicked, this, GuardedSlot(this, &TMainForm::plot2clipClick));
    connect(C<QPushButton>("Expandbut"), &QPushButton::clicked, this, GuardedSlot(this, &TMainForm::ExpandbutClick));
    connect(C<QPushButton>("SelBoxPlotFontinc"), &QPushButton::clicked, this,
            GuardedSlot(this, &TMainForm::SelBoxPlotFontincClick));
    connect(C<QPushButton>("SelBoxPlotFontdec"), &QPushButton::clicked, this,
            GuardedSlot(this, &TMainForm::SelBoxPlotFontdecClick));
    // While the panel is being resized the old picture stays, stretched; one redraw follows once
    // the size has settled.
    plotResizeTimer_ = new QTimer(this);
    plotResizeTimer_->setSingleShot(true);
    plotResizeTimer_->setInterval(60);
    // A redraw reads the record and changes nothing, so a busy window redraws too.
    connect(plotResizeTimer_, &QTimer::timeout, this,
            GuardedSlot(this, &TMainForm::PlotPanelResize, TWhileBusy::Allowed));
    new TEventWatch(controls_.Widget("PlotPanel"), QEvent::Resize, [this] { plotResizeTimer_->start(); });
    ConnectPlotOptionHandlers();
}

void TMainForm::SelectPlotBoxClick()
{
    auto* list = C<QListWidget>("SelectPlotBox");
    const QListWidgetItem* item = list->currentItem();
    if (item == nullptr || !item->isSelected()) return;
    const TPlotCode code = ParsePlotListEntry(Ss(item->text()));
    if (code.Kind == TPlotLineKind::NoPlot) return;
    if (code.Kind == TPlotLineKind::Unreadable) {
        services_.Prompts->ShowMessage(code.Message);
        return;
    }
    const TPlotRoute route = PlotRoute(code, data_->DataSource);
    ShowPlotOptionControls(route);
    QWidget* save = controls_.Widget("SavePlotBut");
    save->setEnabled(false);
    ClearPlot(C<QCheckBox>("opt_plottitle")->isChecked() ? code.Title : std::string());
    switch (route.Routine) {
    case TPlotRoutine::None: break;
    case TPlotRoutine::ItemEstimates: DrawItemEstimatesPlot(); break;
    case TPlotRoutine::PersonEstimates: DrawPersonEstimatesPlot(); break;
    case TPlotRoutine::SplitScatter: DrawSplitScatterPlot(code.Subtype); break;
    case TPlotRoutine::SimCmlScatter: {
        TItemVector sim{};
        TItemVector cml{};
        for (std::int32_t i = 1; i <= data_->RunItemCount; ++i) {
            sim[i] = data_->SimItemParams[i][0];
            cml[i] = data_->CmlSigma[i][0];
        }
        DrawSimCmlScatterPlot(sim, cml);
        break;
    }
    case TPlotRoutine::BootstrapHistogram: DrawBootstrapHistogram(code.Subtype, code.Variant); break;
    case TPlotRoutine::EmpiricalIcc: DrawEmpiricalIccPlot(); break;
    case TPlotRoutine::EstimatedIcc: DrawEstimatedIccPlot(); break;
    case TPlotRoutine::SimulatedIcc: DrawSimulatedIccPlot(); break;
    case TPlotRoutine::LcaProfile: DrawLcaProfilePlot(code.Subtype); break;
    case TPlotRoutine::LcaAllocationHistogram: DrawLcaAllocationHistogram(code.Subtype); break;
    case TPlotRoutine::PersonFitHistogram: DrawPersonFitHistogram(); break;
    case TPlotRoutine::Information: DrawInformationPlot(); break;
    case TPlotRoutine::Empty: DrawEmptyPlot(); break;
    }
    save->setEnabled(true);
}

void TMainForm::ShowPlotControl(const char* name, bool shown)
{
    const TControlEntry& entry = controls_.Entry(name);
    SetShown(entry.Widget, shown);
    if (entry.Caption != nullptr) SetShown(entry.Caption, shown);
}

// The option page of the plot in front, and the controls that only some plots use.
void TMainForm::ShowPlotOptionControls(const TPlotRoute& route)
{
    if (route.OptionPage != nullptr) ShowPage(controls_.Widget(route.OptionPage));
    for (const char* name : {"plot_warm", "plot_warm_val", "plot_warm_col"})
        ShowPlotControl(name, route.WarmShown);
    ShowPlotControl("h0h1panel", route.BootstrapPanelShown);
    ShowPlotControl("histocolor", !route.BootstrapPanelShown);
    // The scale and grid boxes of page 3 that the bootstrap histogram alone reads.
    for (const char* name : {"automax", "maxchi", "opt3_xgrid", "opt3_ygrid", "opt3_xlabel", "opt3_ylabel"})
        ShowPlotControl(name, route.BootstrapPanelShown);
    if (route.IccLocationShown)
        for (const char* name : {"ICCMaxBox", "opt_sigline", "iccmaxx1", "iccmaxx2"})
            ShowPlotControl(name, *route.IccLocationShown);
    if (route.IccLocationColourShown) ShowPlotControl("ICCsigColor", *route.IccLocationColourShown);
    for (const char* name : {"plot_sim", "plot_sim_val", "plot_sim_col"})
        ShowPlotControl(name, route.SimShown);
    ShowPlotControl("opt_showgrid", route.GridBoxShown);
    ShowPlotControl("opt_p05", route.ReferenceLineShown);
}

std::unique_ptr<TPlotDrawing> TMainForm::PlotDrawing()
{
    return std::make_unique<TPlotDrawing>(*C<TPlotImage>("SigmaPlot"), plotRecorder_);
}

const QImage& TMainForm::PlotPicture() const { return C<TPlotImage>("SigmaPlot")->Picture(); }

void TMainForm::ClearPlot(const std::string& title)
{
    const std::unique_ptr<TPlotDrawing> drawing = PlotDrawing();
    IPlotCanvas& canvas = drawing->Canvas();
    ClearPlotCanvas(canvas, title);
    C<QLabel>("PlotDim")->setText(Qs("(" + IntText(canvas.Width()) + " x " + IntText(canvas.Height()) + ")"));
}

void TMainForm::ForgetEarlierPlots()
{
    // The lines of the simulated curves stay: they draw the set the record holds now. The list
    // is rebuilt quietly, so that losing the selected line draws no neighbour.
    auto* list = C<QListWidget>("SelectPlotBox");
    QStringList kept;
    for (int row = 0; row < list->count(); ++row) {
        const QString line = list->item(row)->text();
        if (DrawsTheCurrentDataSet(ParsePlotListEntry(Ss(line)))) kept.push_back(line);
    }
    {
        const QSignalBlocker quiet(list);
        list->clear();
        list->addItems(kept);
    }
    C<QListWidget>("opt_drawitem")->clear();
    C<QComboBox>("opt_infoitem")->clear();
    C<QListWidget>("opt_drawclasses")->clear();
    C<TPlotImage>("SigmaPlot")->EmptyPicture();
}

void TMainForm::drawarrow(int x, int y, char dir) { kv::drawarrow(PlotDrawing()->Canvas(), x, y, dir); }

std::optional<QColor> TMainForm::PickColour()
{
    // Cancelling gives no colour, so that the panel asking keeps its own.
    QColor colour = colourDialogColour_;
    if (!services_.Prompts->ChooseColour(colour)) return std::nullopt;
    colourDialogColour_ = colour;
    return colour;
}

void TMainForm::DrawEmptyPlot() {}

}  // namespace kv
