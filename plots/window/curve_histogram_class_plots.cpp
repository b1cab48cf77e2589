// The histogram, model-curve and latent-class plots of the window. They take their place in the
// dispatcher already and draw nothing beyond the cleared image yet.
#include "mainform.h"

namespace kv {

void TMainForm::DrawBootstrapHistogram(std::int32_t, std::int32_t) {}

void TMainForm::DrawPersonFitHistogram() {}

void TMainForm::DrawEmpiricalIccPlot() {}

void TMainForm::DrawEstimatedIccPlot() {}

void TMainForm::DrawSimulatedIccPlot() {}

void TMainForm::DrawInformationPlot() {}

void TMainForm::DrawLcaProfilePlot(std::int32_t) {}

void TMainForm::DrawLcaAllocationHistogram(std::int32_t) {}

}  // namespace kv
