// The syntax builder and the example jobs: both only write job text into the editor.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

#include "job_texts.h"
#include "mainform.h"
#include "rm_format.h"

namespace kv {

void TMainForm::buildbutClick()
{
    TJobSyntaxSource source;
    source.Stamp = Ss(QLocale().toString(services_.Clock->Now(), QLocale::ShortFormat));
    source.DataSource = data_->DataSource;
    // The file the window's data set came from, by its full path: the job repeats this analysis
    // from any folder current when it runs.
    source.DataFileName = LoadedDataPath();
    auto* weight = C<QComboBox>("wghtvarbox");
    if (weight->currentIndex() > 0) {
        // The variable's name: the entry's text before its first blank, without a text mark.
        std::string name = Ss(weight->currentText());
        if (name.rfind("[A] ", 0) == 0) name.erase(0, 4);
        source.WeightName = name.substr(0, name.find(' '));
    }
    for (std::int32_t i = 1; i <= data_->ItemCount; ++i) source.ItemNames.push_back(data_->ItemNames[i]);
    source.RaschModel = C<QCheckBox>("opt_rm")->isChecked();
    source.ClassAnalysis = C<QCheckBox>("opt_lca")->isChecked();
    source.MinClasses = Ss(C<QLineEdit>("opt_lca_lo")->text());
    source.MaxClasses = Ss(C<QLineEdit>("opt_lca_hi")->text());
    AppendJobLines(BuildJobSyntax(source));
    ShowPage(controls_.Widget("RM_SYN_View"));
}

void TMainForm::Button5Click()
{
    auto* list = C<QComboBox>("examplenum");
    list->clear();
    for (const std::string& name : ExampleJobNames()) list->addItem(Qs(name));
    SelectItem(list, 0);
}

void TMainForm::syngenbutClick()
{
    auto* list = C<QComboBox>("examplenum");
    const int position = list->currentIndex();
    // The editor is emptied only once an example is sure to be written.
    if (position == 0) {
        services_.Prompts->ShowMessage("Please select an example...");
        list->setFocus();
        return;
    }
    const std::vector<std::string> lines = ExampleJob(position);
    if (lines.empty()) {
        services_.Prompts->ShowMessage("Unknown example number: " + IntText(position));
        return;
    }
    if (C<QCheckBox>("clearfirst")->isChecked()) C<QPlainTextEdit>("job")->clear();
    AppendJobLines(lines);
}

}  // namespace kv
