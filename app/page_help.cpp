// The help view: the brief help and its font buttons.
#include "mainform.h"

namespace kv {

void TMainForm::BuildHelpView(QWidget* page)
{
    TFormBuilder b(controls_, page);
    b.Row();
    b.Button("dec_hlp_font", "F-");
    b.Button("inc_hlp_font", "F+");
    b.Button("boldhelpfont", "B").Hint("Bold font");
    b.Stretch();
    b.End();
    b.Memo("hlp").ReadOnly();
}

}  // namespace kv
