// The buttons of the plot page: saving and copying the picture, widening the list, its font, and
// the redraw after a resize.
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>

#include "appglobals.h"
#include "mainform.h"
#include "plot_widgets.h"

namespace kv {

void TMainForm::SavePlotButClick()
{
    if (C<QListWidget>("SelectPlotBox")->currentRow() < 0) return;
    SaveDlg.Title = "Save plot as Bitmap...";
    SaveDlg.FileName = "plot" + TimeStamp12(services_.Clock->Now());
    SaveDlg.Filter = "Bitmap (*.bmp)|*.bmp";
    SaveDlg.DefaultExt = "bmp";
    if (!services_.Prompts->ChooseFile(TFileDialogKind::Save, SaveDlg)) return;
    const std::string name = SaveDlg.FileName;
    const QImage& picture = PlotPicture();
    // Written whole into a temporary file beside the target and renamed over it only when complete.
    QSaveFile file(Qs(name));
    const bool saved =
        !picture.isNull() && file.open(QIODevice::WriteOnly) && picture.save(&file, "BMP") && file.commit();
    if (!saved) {
        services_.Prompts->ShowMessage("Error saving " + name);
        return;
    }
    AddToHistory(name);
}

void TMainForm::plot2clipClick()
{
    const QImage& picture = PlotPicture();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!picture.isNull() && clipboard != nullptr) {
        clipboard->setImage(picture);
        if (!clipboard->image().isNull()) return;
    }
    services_.Prompts->ShowMessage("Pasting plot to clipboard failed.");
}

void TMainForm::ExpandbutClick()
{
    auto* button = C<QPushButton>("Expandbut");
    plotListExpanded_ = !plotListExpanded_;
    plotListPlacement_->SetWidth(plotListExpanded_ ? 500 : controls_.Widget("SelectPlotHeader")->width());
    button->setText(plotListExpanded_ ? QStringLiteral("<<") : QStringLiteral(">>"));
}

void TMainForm::SelBoxPlotFontincClick()
{
    QWidget* list = controls_.Widget("SelectPlotBox");
    QFont font = list->font();
    font.setPointSize(font.pointSize() + 1);
    list->setFont(font);
}

void TMainForm::SelBoxPlotFontdecClick()
{
    QWidget* list = controls_.Widget("SelectPlotBox");
    QFont font = list->font();
    if (font.pointSize() <= 6) return;
    font.setPointSize(font.pointSize() - 1);
    list->setFont(font);
}

void TMainForm::FlushPlotResize()
{
    if (!plotResizeTimer_->isActive()) return;
    plotResizeTimer_->stop();
    PlotPanelResize();
}

void TMainForm::PlotPanelResize()
{
    // The next drawing makes a picture of the new size; without a selected plot the panel's caption
    // shows.
    C<TPlotImage>("SigmaPlot")->EmptyPicture();
    SelectPlotBoxClick();
}

}  // namespace kv
