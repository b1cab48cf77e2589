// The job-language view: the job editor and its small font controls.
#include "mainform.h"

namespace kv {

void TMainForm::BuildSyntaxView(QWidget* page)
{
    TFormBuilder b(controls_, page);
    b.Row();
    b.Button("Go_But", "GO").Hint("Execute the syntax job");
    b.Button("decjobfont", "F-");
    b.Panel("jobfont", "", "");
    b.Button("incjobfont", "F+");
    b.Stretch();
    b.End();
    b.Memo("job");
}

}  // namespace kv
