// The help view: the brief help and its font buttons.
#include <QPushButton>

#include "mainform.h"

namespace kv {

void TMainForm::BuildHelpView(QWidget* page)
{
    TFormBuilder b(controls_, page);
    b.Row();
    b.Button("dec_hlp_font", "F-");
    b.Button("inc_hlp_font", "F+");
    // A speed button: it stays down while the help shows in bold.
    b.Button("boldhelpfont", "B").Hint("Bold font").As<QPushButton>()->setCheckable(true);
    b.Stretch();
    b.End();
    b.Memo("hlp").ReadOnly();
}

}  // namespace kv
