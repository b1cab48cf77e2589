// The registry and the declarative builder: names are unique, lookups are checked, radio
// buttons exclude each other within their box only.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "app_test_support.h"

namespace kv::test {
namespace {

TEST(Registry, NamesAreUniqueAndLookupsChecked)
{
    // Qt allows no widget before the application object exists, so this call comes ahead of the
    // page.
    App();
    QWidget page;
    TControlRegistry registry;
    TFormBuilder b(registry, &page);
    b.Check("first", "First", true).Hint("h").Dev();
    // The name is already taken by the entry above, so a different caption does not help; the
    // empty name is refused as well.
    EXPECT_THROW(b.Check("first", "Again", false), ERunError);
    EXPECT_THROW(b.Check("", "Nameless", false), ERunError);
    // Find answers an unknown name with null, Entry with an exception. As also throws when the
    // name exists but the control is of another class.
    EXPECT_EQ(registry.Find("missing"), nullptr);
    EXPECT_THROW(registry.Entry("missing"), ERunError);
    EXPECT_THROW(registry.As<QLineEdit>("first"), ERunError);
    EXPECT_TRUE(registry.As<QCheckBox>("first")->isChecked());
    EXPECT_EQ(registry.DeveloperOnlyNames(), std::vector<std::string>{"first"});
    EXPECT_THROW(b.Check("other", "Other", false).MaxLength(3), ERunError);
}

TEST(Registry, CaptionsWithAmpersandsShowAndReadBackUnchanged)
{
    App();
    QWidget page;
    TControlRegistry registry;
    TFormBuilder b(registry, &page);
    b.Check("amp", "Infit & Outfit", false);
    b.Button("amps", "A && B");
    EXPECT_EQ(CaptionOf(registry.Entry("amp")), "Infit & Outfit");
    // Qt takes a single ampersand as the mark of a shortcut key and draws two as one. The control
    // therefore holds the doubled text, and CaptionOf turns it back.
    EXPECT_EQ(Ss(registry.As<QCheckBox>("amp")->text()), "Infit && Outfit");
    EXPECT_EQ(CaptionOf(registry.Entry("amps")), "A && B");
}

struct TRadioPair {
    const char* First;
    const char* Second;
    bool SameBox;
};

TEST(RadioButtons, ExcludeEachOtherOnlyWithinTheirBox)
{
    TWindowRig rig(0);
    const TRadioPair pairs[] = {
        {"opt_mdlo", "opt_mdhi", true},          {"opt_mlt_auto", "opt_mlt_list", true},
        {"opt_lst_app", "opt_lst_rep", true},    {"opt_dat2lst", "opt_dat2log", true},
        {"opt_lca_quer", "opt_lca_hoch", true},  {"opt_trimat", "opt_fulmat", true},
        {"birn_alg1", "birn_alg6", true},        {"beta_free", "beta_range", true},
        {"theta_free", "theta_range", true},     {"exp_ascii", "exp_spss", true},
        {"opt_lst_app", "opt_dat2lst", false},   {"beta_free", "beta_start_rm", false},
        {"delta_free", "gamma_free", false},     {"theta_start_rm", "beta_start_1", false},
        {"opt_mdlo", "opt_mlt_auto", false},
    };
    for (const TRadioPair& p : pairs) {
        SCOPED_TRACE(std::string(p.First) + " / " + p.Second);
        auto* first = rig.Controls().As<QRadioButton>(p.First);
        auto* second = rig.Controls().As<QRadioButton>(p.Second);
        first->setChecked(true);
        second->setChecked(true);
        // The second button is checked last, so the first one stays on exactly when they do not
        // share a box: opt_mdlo goes off after opt_mdhi, but stays on after opt_mlt_auto.
        EXPECT_EQ(first->isChecked(), !p.SameBox);
        EXPECT_TRUE(second->isChecked());
    }
}

}  // namespace
}  // namespace kv::test
