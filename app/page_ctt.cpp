// The tabs of classical test theory and of the descriptives.

#include "mainform.h"

namespace kv {

// Fills the two tabs, classical test theory and descriptives, each through a form builder of its
// own that registers the controls by name in controls_. On the first tab only "Perform" can be
// used at the start, and its options wait disabled; on the second everything is enabled at once.
// Banner and Group open boxes that a matching End closes, so the calls must stay balanced.
void TMainForm::BuildCttPages(QWidget* cttPage, QWidget* descPage)
{
    {
        TFormBuilder b(controls_, cttPage);
        b.Banner("hdr_ctt", "Classical Test Theory  ");
        b.Check("opt_ctt", "Perform", false);
        b.End();
        b.Group("", "  Options  ");
        b.Check("opt_cormat", "Correlation matrix", true).Disabled();
        b.Check("opt_covmat", "Variance/covariance Matrix", false).Disabled();
        b.Group("", "  Matrix options  ");
        b.Radio("opt_trimat", "triangular", true).Disabled();
        b.Radio("opt_fulmat", "full", false).Disabled();
        b.End();
        b.Combo("opt_ndec", "No. of decimals", false).LabelName("opt_declab").Disabled();
        // The label is a control of its own, known by the name given in LabelName. It can be
        // looked up only after that call, and it is greyed here to match its list.
        controls_.Widget("opt_declab")->setEnabled(false);
        b.Check("opt_linehd", "Print line header", true)
            .Hint("You might want to omit line headers when copying the matrix via the clipboard for further use.")
            .Disabled();
        b.Check("opt_itotal", "Item-total correlation", true).Disabled();
        b.Check("opt_cron_a", "Alpha (Cronbach, 1951)", true).Disabled();
        b.End();
        b.Stretch();
    }
    {
        TFormBuilder b(controls_, descPage);
        b.Banner("hdr_desc", "Descriptives   ");
        b.Check("CheckBox1", "Perform", false);
        b.End();
        b.Check("opt_printfreq", "Print frequencies", false);
        b.Group("", "  Data preparation  ");
        b.Check("opt_dichodata", "Dichotomize values (all selected variables*)", false);
        // The list format is the one the note below asks for: each value is followed by a comma,
        // the last one too.
        b.Edit("rec0", "Recode to 0:", "").Width(200).Hint("Values that become 0, e.g. 1,2,");
        b.Edit("rec1", "Recode to 1:", "").Width(200).Hint("Values that become 1, e.g. 3,4,");
        b.Note("Enter single values separated by commas and end the list with a comma.");
        b.Note("* items selected for analysis");
        b.End();
        b.Stretch();
    }
}

}  // namespace kv
