// The tab of the n-parametric logistic models (developer mode).
#include <QTableWidget>

#include "mainform.h"
#include "rm_format.h"
#include "textpane_qt.h"

namespace kv {

// Lays out the controls for logistic models that add item discrimination and guessing to item
// difficulty and ability; it computes nothing itself. One builder works through three columns from
// top to bottom: difficulty and discrimination, then guessing and estimation order, then ability,
// print switches and the buttons for presets. Each Banner, Group or Row stays open until its own
// End, so the calls must nest like brackets. The string given first is the name under which
// controls_ keeps a control, so a rename here has to be matched wherever that name is looked up.
void TMainForm::BuildNplmPage(QWidget* page)
{
    // Every control but "Perform" waits for it (the handler that enables them comes with the
    // n-parametric options).
    TFormBuilder b(controls_, page);
    b.Banner("hdr_nplm", "2- & 3- Parametric Logistic Model  ");
    b.Check("opt_nplm", "Perform", false);
    b.End();

    b.Group("", "  Item difficulties  ");
    b.Radio("beta_free", "Estimate freely", true).Disabled();
    b.Row();
    b.Radio("beta_range", "Restrict range: +/-", false).Disabled();
    b.Combo("beta_rangevalue", "", true).Width(64).Disabled();
    b.End();
    b.End();
    b.Group("", "  Start values  ");
    // Neither start value is checked here, whereas the difficulty, discrimination, guessing and
    // ability groups each begin at "Estimate freely". Code that reads this pair must expect that
    // none is set.
    b.Radio("beta_start_rm", "RM/CML", false).Disabled();
    b.Radio("beta_start_1", "1", false).Disabled();
    b.End();

    b.Group("", "  Item discrimination  ");
    b.Radio("delta_free", "Estimate freely", true).Disabled();
    b.Row();
    b.Radio("delta_range", "Restrict range: 0 -", false).Disabled();
    b.Combo("delta_rangevalue", "", true).Width(64).Disabled();
    b.End();
    b.Row();
    b.Radio("delta_const", "Set constant", false).Disabled();
    b.Combo("delta_constvalue", "", true).Width(64).Disabled();
    b.End();
    b.Radio("delta_item", "Set constant (itemwise)", false).Disabled();
    // As ends the chain because it returns the table itself and not the declaration, and
    // SetFixedCells needs the table.
    auto* itemValues = b.Grid("delta_itemvalues", 3, 2).ReadOnly().Disabled().Width(200).As<QTableWidget>();
    SetFixedCells(itemValues, 1, 1);
    b.Row();
    b.Combo("delta_autovalue", "", true).Width(64).Disabled();
    b.Button("delta_setautovalue", "SET ->").Disabled();
    b.End();
    b.End();

    b.NextColumn();
    b.Group("", "  Item guessing parameter  ");
    b.Radio("gamma_free", "Estimate freely", true)
        .Hint("Put no restriction on the estimation of the guessing parameter. This might lead to undesired results or "
              "behavior.")
        .Disabled();
    b.Row();
    b.Radio("gamma_range", "Restrict range: 0 - ", false).Disabled();
    b.Combo("gamma_rangevalue", "", true).Width(64).Disabled();
    b.End();
    b.Row();
    b.Radio("gamma_const", "Set to constant:", false).Disabled();
    b.Combo("gamma_constvalue", "", true).Width(64).Disabled();
    b.End();
    b.End();
    b.Group("", "  Start values  ");
    b.Radio("gamma_start_0", "0", false).Disabled();
    b.End();
    b.Group("", "  Estimation order  ");
    const char* const orders[6] = {"BDG", "BGD", "DBG", "DGB", "GBD", "GDB"};
    for (int i = 0; i < 6; ++i) {
        // The number in the name is one higher than the index: i = 0 gives birn_alg1 with the
        // caption BDG, i = 5 gives birn_alg6 with GDB. Changing the sequence of the captions
        // therefore changes which order a name stands for. Only the first is checked.
        const std::string name = "birn_alg" + IntText(i + 1);
        b.Radio(name.c_str(), orders[i], i == 0).Disabled();
    }
    b.End();

    b.NextColumn();
    b.Group("", "  Abilitiy Parameter  ");
    b.Radio("theta_free", "Estimate freely", true).Disabled();
    b.Radio("theta_fix_rm", "Use RM/CML (no iter)", false).Disabled();
    b.Row();
    b.Radio("theta_range", "Restrict range: +/-", false).Disabled();
    b.Combo("theta_rangevalue", "", true).Width(64).Disabled();
    b.End();
    b.End();
    b.Group("", "  Start values  ");
    b.Radio("theta_start_rm", "RM/CML", false).Disabled();
    b.Radio("theta_start_1", "1", false).Disabled();
    b.End();
    b.Group("", "  General  ");
    b.Check("birn_printit", "Print iterations", false).Disabled();
    b.Check("birn_savetheta", "Save Theta", false).Disabled();
    b.End();
    b.Group("", "  Defaults  ");
    b.Button("def_oplm_but", "O-PLM").Hint("Set defaults for an OPLM (Verhelst & Glas)").Disabled();
    b.Button("def_2plm_but", "2-PLM").Hint("Set defaults for a 2PLM (Birnbaum, 1968)").Disabled();
    b.Button("def_3plm_but", "3-PLM").Hint("Set defaults for a 3PLM (Birnbaum, 1968).").Disabled();
    b.Button("def_rmpg_but", "RM+guess").Hint("Set defaults for a Rasch-Model including a guessing parameter.").Disabled();
    b.End();
}

}  // namespace kv
