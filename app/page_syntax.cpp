// The job-language view: the editor's command row, the hidden replace panel, the job editor and
// the panel that writes example jobs.
#include <QComboBox>
#include <QPlainTextEdit>

#include "mainform.h"

namespace kv {

// Lays out the job view from top to bottom: two command rows, the replace panel, the job editor
// and the row for example jobs. The controls are registered in controls_ under the names given
// here, and the clicks are not connected in this method. The editor and the replace panel are
// adjusted through their widget pointers once the builder has made them.
void TMainForm::BuildSyntaxView(QWidget* page)
{
    TFormBuilder b(controls_, page);
    b.Row();
    b.Button("CloseJobBut", "CLOSE").Hint("Clear lines of syntax window (be sure to save lines before).");
    b.Button("OpenJOBBut", "LOAD...").Hint("Load syntax from disk (*.job)");
    b.Button("SAVEJobBut", "SAVE").Hint("Save syntax to disk (*.job)");
    b.Button("Go_But", "GO!").Hint("Execute job");
    b.Button("SyntaxHelp", "HELP").Hint("Click for a brief overview: lists available commands in the editor.");
    b.Button("syn_repl_but", "REPLACE");
    b.Button("savejobasbut", "SAVE AS...");
    b.Stretch();
    b.End();
    b.Row();
    b.Button("decjobfont", "F-");
    b.Panel("jobfont", "", "");
    b.Button("incjobfont", "F+");
    b.Check("jobbold", "bold", false);
    b.Check("opt_logsyntax", "Log syntax", true);
    b.Stretch();
    b.End();
    QWidget* replace = b.Frame("syn_repl_panel");
    b.Row();
    b.Edit("oldtext", "Replace", "");
    b.Edit("newtext", "with", "");
    b.Button("Button13", "OK");
    b.Button("Button16", "CANCEL");
    b.Stretch();
    b.End();
    b.End();
    // An explicitly hidden widget stays hidden when its page is shown, so the panel waits for its
    // own show call.
    replace->hide();
    QWidget* job = b.Memo("job").Widget();
    QFont font(QStringLiteral("Courier New"));
    // If Courier New is not installed, the hint and the fixed pitch steer Qt to another typewriter
    // face.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(10);
    job->setFont(font);
    qobject_cast<QPlainTextEdit*>(job)->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    b.Row();
    b.Button("Button5", "SET");
    b.Combo("examplenum", "", false).Width(160);
    C<QComboBox>("examplenum")->setPlaceholderText(QStringLiteral("Pls. select..."));
    b.Check("clearfirst", "Clear first", true);
    b.Button("syngenbut", "SYNGEN");
    b.Stretch();
    b.End();
}

}  // namespace kv
