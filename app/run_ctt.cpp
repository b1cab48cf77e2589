// The classical test statistics of a run.
#include <QComboBox>

#include "mainform.h"
#include "rm_ctt.h"

namespace kv {

// Called last, after the latent class runs, whenever classical statistics are selected (d.DoCtt),
// whether or not the Rasch model ran. It receives the record with the prepared matrix (Data,
// ItemCount k, ObservationCount N, every observation repeated by its rounded weight) and writes
// CttCorrelation and the listing; its options are read from the classical-test page. The driver
// appends the two empty lines and shows the output page after it.
void TMainForm::RunClassicalStatistics(TRunState& /*Run*/)
{
    TCttOptions o;
    o.Correlations = IsChecked(controls_, "opt_cormat");
    o.Covariances = IsChecked(controls_, "opt_covmat");
    o.FullMatrices = IsChecked(controls_, "opt_fulmat");
    o.LineHeaders = IsChecked(controls_, "opt_linehd");
    o.ItemTotal = IsChecked(controls_, "opt_itotal");
    o.Alpha = IsChecked(controls_, "opt_cron_a");
    o.Decimals = C<QComboBox>("opt_ndec")->currentIndex() + 1;
    ListClassicalStatistics(*data_, o);
}

}  // namespace kv
