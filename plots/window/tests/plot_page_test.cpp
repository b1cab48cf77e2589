// The buttons of the plot page: the bitmap file, the clipboard, the wide list, its font, and the
// shared colour dialog.
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>

#include "plot_window_support.h"

namespace kv::test {
namespace {

// Works the page's buttons with answers queued in Rig.Prompts, which take the place of the user in
// the file and colour dialogs and keep the settings those dialogs opened with. An answer therefore
// has to be queued before the step that uses it, and std::nullopt is a cancel. Results are read
// back from where they end up: the file on disk, the history, the clipboard or the list's geometry
// and font. Pictures are brought to one pixel format before they are compared.
bool InHistory(const std::vector<std::string>& history, const std::string& path)
{
    return std::find(history.begin(), history.end(), path) != history.end();
}

// QImage's comparison also takes the format into account, so a picture read back from a file or
// the clipboard could differ from the form's with the same pixels.
QImage Rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

TEST_F(PlotWindowTest, SavingWritesTheBitmapUnderTheChosenNameAndRecordsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ShowLines({"[0000] Difficulty Estimates (Sigma)"});
    Select(0);
    const std::string path = Ss(dir.filePath(QStringLiteral("sigma.bmp")));
    Rig.Prompts.FileAnswers.push_back(path);
    Form().SavePlotButClick();

    // An assertion, since the next line reads the first entry.
    ASSERT_EQ(Rig.Prompts.FileDialogs.size(), 1u);
    const TFileDialogSettings& shown = Rig.Prompts.FileDialogs[0];
    EXPECT_EQ(shown.Title, "Save plot as Bitmap...");
    EXPECT_EQ(shown.FileName, "plot240305140709");  // the clock's 2024-03-05 14:07:09
    EXPECT_EQ(shown.Filter, "Bitmap (*.bmp)|*.bmp");
    EXPECT_EQ(shown.DefaultExt, "bmp");
    EXPECT_TRUE(shown.OverwritePrompt);
    EXPECT_TRUE(Rig.Prompts.Messages.empty());

    QImage read;
    ASSERT_TRUE(read.load(Qs(path), "BMP"));
    EXPECT_EQ(read.size(), Form().PlotPicture().size());
    EXPECT_EQ(Rgb(read), Rgb(Form().PlotPicture()));
    // The history is searched for the absolute path, so the name is brought to that form first.
    EXPECT_TRUE(InHistory(Form().HistoryEntries(), Ss(QFileInfo(Qs(path)).absoluteFilePath())));
    // Exactly one file under exactly this name: the default extension is not appended a second
    // time and no temporary file remains.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("sigma.bmp")});
}

TEST_F(PlotWindowTest, ACancelledOrFailedSaveLeavesNoFileAndNoHistoryEntry)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ShowLines({"[2010] Split by Median"});
    Select(0);
    const std::size_t history = Form().HistoryEntries().size();

    Rig.Prompts.FileAnswers.push_back(std::nullopt);
    Form().SavePlotButClick();
    EXPECT_TRUE(Rig.Prompts.Messages.empty());

    // The folder does not exist, so the file cannot be created there and the save fails after the
    // dialog was confirmed.
    const std::string unwritable = Ss(dir.filePath(QStringLiteral("no such folder/plot.bmp")));
    Rig.Prompts.FileAnswers.push_back(unwritable);
    Form().SavePlotButClick();
    EXPECT_EQ(Rig.Prompts.Messages, std::vector<std::string>{"Error saving " + unwritable});

    EXPECT_EQ(Rig.Prompts.FileDialogs.size(), 2u);
    // Folders and hidden entries are listed too, so neither the folder from the path nor a
    // leftover temporary file may have appeared.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_EQ(Form().HistoryEntries().size(), history);
}

TEST_F(PlotWindowTest, SavingWithoutASelectedLineOpensNoDialog)
{
    // The list is filled but no row selected, which is what keeps the dialog from opening.
    ShowLines({"[0000] Difficulty Estimates (Sigma)"});
    Form().SavePlotButClick();
    EXPECT_TRUE(Rig.Prompts.FileDialogs.empty());
}

TEST_F(PlotWindowTest, ClipPutsThePicturesPixelsOnTheClipboard)
{
    // No plot has been selected yet, so there is nothing to copy and the message appears.
    Form().plot2clipClick();
    EXPECT_EQ(Rig.Prompts.Messages, std::vector<std::string>{"Pasting plot to clipboard failed."});
    Rig.Prompts.Messages.clear();

    ShowLines({"[1000] Ability Estimates (Ksi)"});
    Select(0);
    Rig.Controls().As<QPushButton>("plot2clip")->click();
    EXPECT_TRUE(Rig.Prompts.Messages.empty());
    EXPECT_EQ(Rgb(QGuiApplication::clipboard()->image()), Rgb(Form().PlotPicture()));
}

TEST_F(PlotWindowTest, TheWideListLiesOverThePlotAndReturnsToTheHeadersWidth)
{
    QWidget* list = List();
    auto* expand = Rig.Controls().As<QPushButton>("Expandbut");
    const QRect panel = Control("PlotPanel")->geometry();
    const QRect narrow = list->geometry();
    EXPECT_EQ(narrow.width(), Control("SelectPlotHeader")->width());
    EXPECT_EQ(Ss(expand->text()), ">>");

    expand->click();
    EXPECT_EQ(list->width(), 500);
    EXPECT_EQ(list->pos(), narrow.topLeft());
    EXPECT_EQ(Ss(expand->text()), "<<");
    // The plot keeps its place and size: the wide list covers part of it instead of pushing it
    // aside.
    EXPECT_EQ(Control("PlotPanel")->geometry(), panel);
    EXPECT_TRUE(list->geometry().intersects(list->parentWidget()->rect()));

    expand->click();
    EXPECT_EQ(list->geometry(), narrow);
    EXPECT_EQ(Ss(expand->text()), ">>");
}

TEST_F(PlotWindowTest, TheListsFontGrowsWithoutBoundAndShrinksDownToSixPoints)
{
    QWidget* list = List();
    const int start = list->font().pointSize();
    auto* bigger = Rig.Controls().As<QPushButton>("SelBoxPlotFontinc");
    auto* smaller = Rig.Controls().As<QPushButton>("SelBoxPlotFontdec");
    for (int i = 1; i <= 30; ++i) bigger->click();
    EXPECT_EQ(list->font().pointSize(), start + 30);
    QFont font = list->font();
    // A known size close to the limit: four clicks from 8 give 7, 6, 6 and 6.
    font.setPointSize(8);
    list->setFont(font);
    const int expected[] = {7, 6, 6, 6};
    for (const int size : expected) {
        smaller->click();
        EXPECT_EQ(list->font().pointSize(), size);
    }
}

TEST_F(PlotWindowTest, TheColourDialogOpensWithTheLastChoiceAndACancelChoosesNothing)
{
    // Cancel, choice, cancel, choice. The first two dialogs open black because the cancel chose
    // nothing; the last two open with (10, 20, 30), which the second cancel does not reset.
    Rig.Prompts.ColourAnswers = {std::nullopt, QColor(10, 20, 30), std::nullopt, QColor(1, 2, 3)};
    EXPECT_EQ(Form().PickColour(), std::nullopt);
    EXPECT_EQ(Form().PickColour(), QColor(10, 20, 30));
    EXPECT_EQ(Form().PickColour(), std::nullopt);
    EXPECT_EQ(Form().PickColour(), QColor(1, 2, 3));
    EXPECT_EQ(Rig.Prompts.ColourDialogs,
              (std::vector<QColor>{QColor(0, 0, 0), QColor(0, 0, 0), QColor(10, 20, 30), QColor(10, 20, 30)}));
}

}  // namespace
}  // namespace kv::test
