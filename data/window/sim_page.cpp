// The simulation page's small handlers: the model tag, the captions of the ability parameters,
// the dependent controls, the seed and the marks of the next step.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include "kv_random.h"
#include "mainform.h"
#include "rm_format.h"
#include "rm_simulate.h"
#include "sim_window.h"

namespace kv {

namespace {

// Enables GENERATE in either case. With bold false the font is left alone, not reset, so an
// existing mark stays.
void MarkGenerate(const TControlRegistry& controls, bool bold)
{
    QWidget* generate = controls.Widget("GenBut");
    generate->setEnabled(true);
    if (bold) SetBoldFont(generate, true);
}

}  // namespace

void TMainForm::SIMPagesChange()
{
    auto* pages = C<QTabWidget>("SIMPages");
    // The names must stand in the order of the model constants, since the model is the index.
    // Sheets are compared by widget, so the order of the tabs does not matter; if none matches,
    // the tag keeps its value.
    static const char* const sheets[] = {"SIM_NONE", "SIM_RM", "SIM_LCA", "SIM_GLLAMM", "SIM_GUTT"};
    for (std::int32_t model = SimNone; model <= SimGuttman; ++model)
        if (pages->currentWidget() == controls_.Widget(sheets[model])) SetTag(pages, model);
}

void TMainForm::simshapeChange()
{
    static const char* const captions[][2] = {
        {"Mean", "Std.Dev."}, {"Minimum", "Maximum"}, {"Mean (*)", "Std.Dev. (*)"}, {"Minimum", "Maximum"}, {"Value", "-"}};
    const int shape = C<QComboBox>("simshape")->currentIndex();
    // An index outside the shapes, such as the -1 of a box without a choice, must not reach the
    // array; the captions then stay as they were.
    if (shape >= ShapeNormal && shape <= ShapeConstant) {
        C<QLabel>("Par1Label")->setText(Qs(captions[shape][0]));
        C<QLabel>("Par2Label")->setText(Qs(captions[shape][1]));
    }
    MarkGenerate(controls_, true);
}

void TMainForm::simobsChange() { MarkGenerate(controls_, true); }
void TMainForm::sim_p1Change() { MarkGenerate(controls_, true); }
void TMainForm::sim_p2Change() { MarkGenerate(controls_, true); }
void TMainForm::simseedboxChange() { MarkGenerate(controls_, true); }
void TMainForm::simnoneitemsChange() { MarkGenerate(controls_, true); }
// Editing a cell of the parameter grid makes GENERATE available without marking it.
void TMainForm::simrmparSetEditText() { MarkGenerate(controls_, false); }

// These three inputs affect only the proposal, so DEFINE is marked and the present grid stays
// until it is pressed.
void TMainForm::SimAnzChange() { SetBoldFont(controls_.Widget("def_rm"), true); }
void TMainForm::SimRangeChange() { SetBoldFont(controls_.Widget("def_rm"), true); }
void TMainForm::simtypChange() { SetBoldFont(controls_.Widget("def_rm"), true); }

void TMainForm::opt_mvgenClick()
{
    controls_.Widget("opt_mv_perc")->setEnabled(C<QCheckBox>("opt_mvgen")->isChecked());
}

void TMainForm::opt_splitClick()
{
    const bool on = C<QCheckBox>("opt_split")->isChecked();
    controls_.Widget("opt_split_group")->setEnabled(on);
    controls_.Widget("opt_split_latin")->setEnabled(on);
    // The group count depends on this box as well as on the radio button, so its state is worked
    // out again here.
    opt_split_groupClick();
}

void TMainForm::opt_split_groupClick()
{
    // Both conditions are read afresh from the controls, so the result does not depend on which
    // handler called.
    controls_.Widget("opt_split_ng")->setEnabled(C<QCheckBox>("opt_split")->isChecked()
                                                 && C<QRadioButton>("opt_split_group")->isChecked());
}

void TMainForm::opt_split_latinClick() { opt_split_groupClick(); }

void TMainForm::simseedfixClick()
{
    controls_.Widget("simseedbox")->setEnabled(C<QRadioButton>("simseedfix")->isChecked());
    // Choosing a fixed seed also affects the NEW button, whose state hangs on the other radio
    // button.
    simseedranClick();
}

void TMainForm::simseedranClick()
{
    controls_.Widget("newseedbut")->setEnabled(C<QRadioButton>("simseedran")->isChecked());
}

// One draw of the program's generator: pressing NEW changes every set generated after it.
void TMainForm::newseedbutClick()
{
    // The draw is scaled and its fraction cut off: 0.25 becomes 2500000. A draw below 1 stays
    // under ten million, well within 32 bits.
    C<QLineEdit>("simseedbox")->setText(Qs(FormatInt(5, TruncToInt32(RandomUniform() * 10000000.0L))));
}

}  // namespace kv
