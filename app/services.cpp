/*
 * Answers the window's requests with Qt's standard dialogs, the primary screen and the system
 * beep. A file request enters through ChooseFile, which calls the overridden ShowFileDialog and
 * then completes the path, so an implementation may return the name as its dialog gave it. The
 * settings travel both ways: they prepare the dialog and, after a choice, carry the name and
 * filter back for the next use. A cancelled dialog leaves the caller's values unchanged.
 */
#include "services.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>

#include "controls.h"
#include "history.h"

namespace kv {

namespace {

QStringList FilterPairs(const std::string& filter)
{
    // Splitting an empty string would give one empty part instead of none.
    return filter.empty() ? QStringList() : Qs(filter).split(QLatin1Char('|'));
}

// The name filters of a file dialog, one per description and pattern pair.
QStringList NameFilterList(const std::string& filter)
{
    const QStringList parts = FilterPairs(filter);
    QStringList filters;
    // A last description without a pattern is dropped. The pairs keep their order, which
    // FilterIndex relies on.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString description = parts[i].trimmed();
        // "Text (*.txt)" with "*.txt" stays as it is, while "Data" with "*.dat;*.csv" becomes
        // "Data (*.dat *.csv)", since Qt reads the patterns from the brackets.
        if (description.contains(QLatin1Char('(') + patterns + QLatin1Char(')')))
            filters << description;
        else
            filters << description + QLatin1String(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

}  // namespace

QString QtNameFilters(const std::string& filter) { return NameFilterList(filter).join(QLatin1String(";;")); }

void IPromptService::ShowModal(QDialog& dialog) { dialog.exec(); }

bool IPromptService::ChooseFile(TFileDialogKind kind, TFileDialogSettings& settings)
{
    if (!ShowFileDialog(kind, settings)) return false;
    settings.FileName = FullPath(settings.FileName);
    return true;
}

void TDesktopPrompts::ShowMessage(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), Qs(text), QMessageBox::Ok, owner_);
    box.exec();
}

bool TDesktopPrompts::AskYesNo(const std::string& text)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), Qs(text),
                    QMessageBox::Yes | QMessageBox::No, owner_);
    box.setDefaultButton(QMessageBox::Yes);
    // Closing the box without choosing a button also counts as No.
    return box.exec() == QMessageBox::Yes;
}

bool TDesktopPrompts::ShowFileDialog(TFileDialogKind kind, TFileDialogSettings& settings)
{
    QFileDialog dialog(owner_, Qs(settings.Title));
    dialog.setAcceptMode(kind == TFileDialogKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(kind == TFileDialogKind::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDirectory(Qs(settings.InitialDir.empty() ? std::string(".") : settings.InitialDir));
    const QStringList filterList = NameFilterList(settings.Filter);
    if (!filterList.isEmpty()) {
        dialog.setNameFilters(filterList);
        // FilterIndex 1 is list position 0. An index outside the list selects nothing, and the
        // dialog keeps its own first choice.
        const int index = settings.FilterIndex - 1;
        if (index >= 0 && index < filterList.size()) dialog.selectNameFilter(filterList[index]);
    }
    if (!settings.DefaultExt.empty()) dialog.setDefaultSuffix(Qs(settings.DefaultExt));
    // Qt asks before overwriting by default, so the option is needed only to turn the question
    // off.
    if (!settings.OverwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // Comes after setDirectory, so that a full path in FileName decides the folder.
    if (!settings.FileName.empty()) dialog.selectFile(Qs(settings.FileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    settings.FileName = Ss(QDir::toNativeSeparators(dialog.selectedFiles().front()));
    // Turns the position back into the 1-based index: the second filter, at position 1, is stored
    // as 2. A filter not found in the list leaves the old index.
    const qsizetype chosen = filterList.indexOf(dialog.selectedNameFilter());
    if (chosen >= 0) settings.FilterIndex = static_cast<int>(chosen) + 1;
    return true;
}

bool TDesktopPrompts::ChooseColour(QColor& colour)
{
    const QColor chosen = QColorDialog::getColor(colour, owner_);
    // Qt reports a cancelled colour dialog as an invalid colour.
    if (!chosen.isValid()) return false;
    colour = chosen;
    return true;
}

bool TDesktopPrompts::ChooseFont(QFont& font)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, owner_);
    if (ok) font = chosen;
    return ok;
}

QSize TPrimaryScreen::ScreenSize() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the size is 0 by 0, which callers must be able to take.
    return screen != nullptr ? screen->size() : QSize(0, 0);
}

void TSystemBeeper::Beep() { QApplication::beep(); }

}  // namespace kv
