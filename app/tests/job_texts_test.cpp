// The texts written for the user - command reference, example jobs, builder output - are read by
// the interpreter without a syntax error, and do what they say.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "job_language.h"
#include "job_test_support.h"
#include "job_texts.h"
#include "rm_format.h"

namespace kv::test {
namespace {

// A host that offers the variables the texts name and an item grid of 50 items.
TRecordingJobHost OfferingHost()
{
    TRecordingJobHost host;
    // Order matters, because actions name an entry by its index from 0: "a" is entry 3, which the
    // builder test below looks for as "checkentry usevarlist 3".
    host.Lists["usevarlist"] = {"i1", "i2", "i3", "a", "b", "kft1", "kft2", "kft3", "kft4", "kft5"};
    // A job names the weight as "w" and still finds the entry "w (weight)", which is entry 1.
    // Entry 0 stands for no weighting.
    host.Lists["wghtvarbox"] = {"no weighting", "w (weight)"};
    // 6 columns and 51 rows. Row 0 is not an item, so item 1 is written to row 1 and item 50 to
    // row 50.
    host.GridSizes["simrmpar"] = {6, 51};
    return host;
}

// Runs lines; returns the syntax errors they gave.
std::vector<std::string> SyntaxErrorsOf(const std::vector<std::string>& lines, TRecordingJobHost& host)
{
    // The host belongs to the caller, who can look at its runs and actions after the job.
    RunJob(host, lines);
    std::vector<std::string> errors = host.SyntaxErrors();
    // An error that was counted but left no line in the log would otherwise look like a clean job,
    // so a text is put in its place.
    if (host.Errors > 0 && errors.empty()) errors.push_back("counted errors without a line");
    return errors;
}

// Each form of the reference, filled in as a user would.
const std::map<std::string, std::string>& HelpFormLines()
{
    // The key is the form exactly as the reference prints it, and the value is a whole job line
    // that uses it. Forms that only make sense within a command carry that command along, such as
    // "sim mod=rm nitems=05 max=2" for MAX=k. The two tests below read this map, one for its keys
    // and one for its lines.
    static const std::map<std::string, std::string> lines = {
        {"*", "* a comment"},
        {"TIT aaaa;", "tit a title;"},
        {"SUB aaaa;", "sub a subtitle;"},
        {"OPEN", "open spss=file.sav;"},
        {"SPSS=...;", "open spss=Lemk099.sav;"},
        {"ASCII=...;", "open ascii=Items.dat;"},
        {"WEIGHT=...;", "weight=w;"},
        {"RASCH VARIABLES=...;", "rasch variables=i1 i2, i3;"},
        {"SIM MOD=RND|RM|LCA", "sim mod=rm"},
        {"NITEMS=kk", "sim mod=rm nitems=05"},
        {"MAX=k", "sim mod=rm nitems=05 max=2"},
        {"EQUI|RAND", "sim mod=rm nitems=05 rand"},
        {"MATRIX DIM(kk,kk)", "sim mod=rm matrix dim(05,05)"},
        {"MATRIX ROW(kk) ...", "sim mod=rm matrix row(01) 0.5 1 0 0 1"},
        {"DEF ITEM=kk", "sim mod=rm def item=01 sig=0.500"},
        {"SIG=kkkkk", "sim mod=rm def item=02 sig=0.500"},
        {"DEL=kkkkk", "sim mod=rm def item=02 del=1.000"},
        {"GAM=kkkkk", "sim mod=rm def item=02 gam=0.100"},
        {"ERR=kkkkk", "sim mod=rm def item=02 err=0.250"},
        {"ALG=k", "sim mod=rm def item=02 err=0.250 alg=1"},
        {"SPLIT=NO|LS|kk", "sim mod=rm split=03"},
        {"SPLITTRUE", "sim mod=rm splittrue"},
        {"SAVEOBS", "sim mod=rm saveobs"},
        {"SPECDISC|NOSPECDISC", "sim mod=rm specdisc"},
        {"RACORR", "sim mod=rm racorr"},
        {"NCLASSES=kk", "sim mod=lca nitems=05 nclasses=03 est=lca mincl=01 maxcl=03"},
        {"NOBS=kkkk", "sim nobs=0500"},
        {"SIMSHAPE=", "sim simshape=norm(00,01)"},
        {"NORM(kk,kk)", "sim simshape=norm(00,01)"},
        {"UNIF(kk,kk)", "sim simshape=unif(-2,02)"},
        {"SKEW(kk,kk)", "sim simshape=skew(00,01)"},
        {"SEED=kkkkkk", "sim seed=000123"},
        {"GEN", "sim mod=rm nitems=05 equi nobs=0100 gen"},
        {"LOGMC=ON", "logmc=on"},
        {"EST=RM|LCA", "est=rm run"},
        {"WARM|NOWARM", "est=rm nowarm run"},
        {"MINCL=kk", "est=lca mincl=01 maxcl=03 run"},
        {"MAXCL=kk", "est=lca mincl=02 maxcl=04 run"},
        {"STARTTRUE", "est=lca mincl=01 maxcl=03 starttrue run"},
        {"STARTSETS=kkk", "est=lca mincl=01 maxcl=03 startsets=100"},
        {"STARTITER=kkk", "est=lca mincl=01 maxcl=03 startiter=020"},
        {"MAXITER=kkk", "est=lca mincl=01 maxcl=03 maxiter=500"},
        {"BOOT=kkkkkk", "est=rm boot=000100 run"},
        {"RUN", "run"},
        {"SAV=ALL", "sav=all"},
        {"SAV=DAT [NOHDR]", "sav=dat nohdr"},
        {"CLR LST", "clr lst"},
        {"END", "end"},
        {"BEEP", "beep"},
    };
    return lines;
}

// Compares both ways: a form printed in the reference but absent from the map fails, and so does a
// form in the map that the reference does not print. A change to the reference therefore needs a
// change to the map.
TEST(JobCommandReference, ListsExactlyTheFormsTheInterpreterReads)
{
    std::set<std::string> forms;
    for (const std::string& line : JobCommandReference()) {
        // A form line begins with two blanks and has " :" after the form, so "  RUN : ..." gives
        // "RUN". Headings and running text lack one or the other and are skipped.
        const std::size_t colon = line.find(" :");
        if (line.rfind("  ", 0) != 0 || colon == std::string::npos) continue;
        const std::string form = TrimBlanks(line.substr(0, colon));
        // Entries that open with a square bracket are not counted as forms. The set also folds a
        // form that is printed twice into one.
        if (!form.empty() && form[0] != '[') forms.insert(form);
    }
    std::set<std::string> known;
    for (const auto& [form, line] : HelpFormLines()) known.insert(form);
    EXPECT_EQ(forms, known);
}

TEST(JobCommandReference, EveryFormPassesAndActs)
{
    for (const auto& [form, line] : HelpFormLines()) {
        SCOPED_TRACE(form + " as " + line);
        // Every form gets its own host, so none can pass on a setting left by the form before it.
        TRecordingJobHost host = OfferingHost();
        EXPECT_EQ(SyntaxErrorsOf({line}, host), std::vector<std::string>{});
        // A comment and END are read without doing anything. The other forms must leave at least
        // one action, which catches a word that is accepted but ignored.
        if (form != "*" && form != "END") {
            EXPECT_FALSE(host.Actions().empty());
        }
    }
}

TEST(ExampleJobs, EveryLinePassesWithoutSyntaxError)
{
    // Indexed by the position of the example job, which starts at 1, so the leading 0 is never
    // read.
    const std::size_t expectedRuns[] = {0, 1, 2430, 1, 30};
    for (int position = 1; position <= 4; ++position) {
        SCOPED_TRACE(ExampleJobNames()[static_cast<std::size_t>(position)]);
        TRecordingJobHost host = OfferingHost();
        EXPECT_EQ(SyntaxErrorsOf(ExampleJob(position), host), std::vector<std::string>{});
        EXPECT_EQ(static_cast<std::size_t>(host.Runs), expectedRuns[position]);
    }
    // Positions just outside 1 to 4 give an empty job.
    EXPECT_TRUE(ExampleJob(0).empty());
    EXPECT_TRUE(ExampleJob(5).empty());
}

TEST(ExampleJobs, FirstLineOfTheRaschDesignDefinesGeneratesAndRuns)
{
    const std::vector<std::string> design = ExampleJob(2);
    // The blank after s1 keeps s10, s100 and the like from matching.
    const auto s1 = std::find_if(design.begin(), design.end(), [](const std::string& l) { return l.rfind(" tit s1 ", 0) == 0; });
    ASSERT_NE(s1, design.end());
    TRecordingJobHost host = OfferingHost();
    RunJob(host, {*s1});
    // The order counts: the model is defined before the item's own cells are written, the data are
    // generated after that, and the estimation switches come last before the run. Item 1 is row 1,
    // where column 4 takes the error 0.000. The bootstrap number keeps its leading zeros, unlike
    // the counts that go to the Sim fields.
    const std::vector<std::string> expected = {
        "title [s1   r=1  k=5 e=0.000  i=1a]",
        "tag SIMPages 1",
        "sheet SIM_RM",
        "text SimAnz 5",
        "text SimRange 1",
        "select simtyp 1",
        "press def_rm",
        "cell simrmpar 4 1 [0.000]",
        "cell simrmpar 5 1 [1]",
        "check opt_split_true 1",
        "check opt_safetyobs 1",
        "text SimObs 100",
        "press GenBut",
        "check opt_rm 1",
        "check opt_do_boot 1",
        "text opt_boot_m 000500",
        "run",
    };
    EXPECT_EQ(host.Actions(), expected);
    // The design: 2,430 runs, numbered s1 to s2430, the last one for 25 items, range 3, 1000 cases.
    EXPECT_EQ(std::count_if(design.begin(), design.end(), [](const std::string& l) { return l.rfind(" tit s", 0) == 0; }), 2430);
    // Searches from the end and passes over empty lines, so a blank tail does not hide the last
    // design line.
    const std::string& last = *std::find_if(design.rbegin(), design.rend(), [](const std::string& l) { return !l.empty(); });
    EXPECT_EQ(last.rfind(" tit s2430   r=3  k=25 e=2.000  i=25e;", 0), 0u) << last;
    EXPECT_NE(last.find("nitems=25 equi max=3 def  item=25 err=2.000 alg=1 nobs=1000 gen"), std::string::npos) << last;
}

TEST(ExampleJobs, ClassExamplesSimulateAndEstimate)
{
    const std::vector<std::string> lines = ExampleJob(4);
    // A heading, a blank line and 30 job lines, which stand at indexes 2 to 31.
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(lines[0], "* LCA Sim 1");
    EXPECT_EQ(lines[1], " ");
    EXPECT_EQ(lines[2], "tit sim01a i=5 c=1; sim mod=LCA nitems=05 nclasses=1 nobs=0500 gen est=lca mincl=1 maxcl=5 run");
    EXPECT_EQ(lines[31], "tit sim06e i=7 c=3; sim mod=LCA nitems=07 nclasses=3 nobs=0500 gen est=lca mincl=1 maxcl=5 run");
    TRecordingJobHost host = OfferingHost();
    RunJob(host, {lines[2]});
    // The zeros in front are dropped: nitems=05 arrives as 5 and nobs=0500 as 500. opt_rm is not
    // touched, as this line estimates classes only.
    const std::vector<std::string> expected = {
        "title [sim01a i=5 c=1]", "tag SIMPages 2",   "sheet SIM_LCA",      "text lca_items 5",
        "text lca_classes 1",     "check opt_lca 1",  "press deflca",       "text SimObs 500",
        "press GenBut",           "text opt_lca_lo 1", "text opt_lca_hi 5", "run",
    };
    EXPECT_EQ(host.Actions(), expected);
}

// ---- what the examples leave behind --------------------------------------------------------------

// The settings of a job's actions as they stand at each of its runs.
struct TRunSettings {
    // Switches and texts carry on from one run to the next until the job changes them, as they
    // would in the window.
    std::set<std::string> Checked;
    std::map<std::string, std::string> Texts;
    std::vector<std::string> Presses;  // since the run before
};

struct TReplayedJob {
    std::vector<TRunSettings> Runs;
    std::vector<std::string> AfterLastRun;  // settings made after the last run
};

// Walks the actions once, keeps the settings as they stand in now and copies them at each run. It
// sees only what the job did: a switch the host had on beforehand is not in the result.
TReplayedJob ReplayActions(const std::vector<std::string>& actions)
{
    TReplayedJob job;
    TRunSettings now;
    for (const std::string& a : actions) {
        // Splits an action at its first two blanks: "text SimObs 100" gives the verb text, the
        // control SimObs and the value 100. An action of one word, like "run", has an empty
        // control and value.
        const std::size_t blank = a.find(' ');
        const std::string verb = a.substr(0, blank);
        const std::string rest = blank == std::string::npos ? std::string() : a.substr(blank + 1);
        const std::size_t second = rest.find(' ');
        const std::string control = rest.substr(0, second);
        const std::string value = second == std::string::npos ? std::string() : rest.substr(second + 1);
        if (verb == "run") {
            // The copy is taken before Presses is emptied, so a press of GenBut belongs to the run
            // that follows it. AfterLastRun is emptied at every run, so what remains at the end
            // came after the final one.
            job.Runs.push_back(now);
            now.Presses.clear();
            job.AfterLastRun.clear();
            continue;
        }
        if (verb == "check") {
            if (value == "1")
                now.Checked.insert(control);
            else
                now.Checked.erase(control);
        } else if (verb == "text") {
            now.Texts[control] = value;
        } else if (verb == "press") {
            now.Presses.push_back(control);
        }
        // Switching something off and writing to the log leave no setting waiting for a run, so
        // they do not count.
        if (verb != "log" && !(verb == "check" && value == "0")) job.AfterLastRun.push_back(a);
    }
    return job;
}

// A setting and the switches without which a run does not use it.
const struct TSettingUse {
    const char* Setting;
    // All of these must be on together. The bootstrap number, for example, is used only when both
    // opt_do_boot and opt_rm are on. Settings that are not in this table are not checked.
    std::vector<std::string> Switches;
} SettingUses[] = {
    {"opt_do_boot", {"opt_rm"}},          {"opt_boot_m", {"opt_do_boot", "opt_rm"}},
    {"opt_warm", {"opt_rm"}},             {"opt_split_true", {"opt_rm"}},
    {"opt_lca_lo", {"opt_lca"}},          {"opt_lca_hi", {"opt_lca"}},
    {"opt_lca_start_true", {"opt_lca"}}, {"opt_lca_rep_num", {"opt_lca"}},
    {"opt_lca_start_iter", {"opt_lca"}}, {"opt_lca_maxiterbox", {"opt_lca"}},
};

// Every setting a job makes is in use at each of its later runs, and a run follows it.
void ExpectNoIdleSetting(const std::vector<std::string>& lines)
{
    TRecordingJobHost host = OfferingHost();
    RunJob(host, lines);
    const TReplayedJob job = ReplayActions(host.Actions());
    // Without a run the loop below would have nothing to check. The ASSERT leaves this helper
    // only, so the calling test goes on to its next job.
    ASSERT_FALSE(job.Runs.empty());
    EXPECT_EQ(job.AfterLastRun, std::vector<std::string>{});
    for (std::size_t r = 0; r < job.Runs.size(); ++r) {
        const TRunSettings& run = job.Runs[r];
        for (const TSettingUse& use : SettingUses) {
            // A setting counts as made when it is checked or has a text. Since settings carry
            // over, one made for a Rasch run is also held against a later run that has only
            // opt_lca on.
            if (run.Checked.count(use.Setting) == 0 && run.Texts.count(use.Setting) == 0) continue;
            for (const std::string& on : use.Switches)
                EXPECT_EQ(run.Checked.count(on), 1u) << "run " << r + 1 << ": " << use.Setting << " without " << on;
        }
    }
}

TEST(ExampleJobs, LeaveNoSettingThatTheirRunsIgnore)
{
    for (int position = 1; position <= 4; ++position) {
        SCOPED_TRACE(ExampleJobNames()[static_cast<std::size_t>(position)]);
        ExpectNoIdleSetting(ExampleJob(position));
    }
    // Covers all four choices of models. Even with neither chosen, the built job must contain a
    // run.
    for (const bool rm : {false, true})
        for (const bool lca : {false, true}) {
            SCOPED_TRACE(std::string("builder") + (rm ? " rm" : "") + (lca ? " lca" : ""));
            TJobSyntaxSource s;
            s.DataSource = 1;
            s.DataFileName = "x.sav";
            s.ItemNames = {"a", "b"};
            s.RaschModel = rm;
            s.ClassAnalysis = lca;
            s.MinClasses = "2";
            s.MaxClasses = "4";
            ExpectNoIdleSetting(BuildJobSyntax(s));
        }
}

// The fields of a title such as "s7   r=1  k=5 e=1.500  i=1a": key, value.
std::map<std::string, std::string> TitleFields(const std::string& line)
{
    std::map<std::string, std::string> fields;
    // The line must contain "tit ", which the caller has tested before.
    const std::size_t from = line.find("tit ") + 4;
    std::istringstream words(line.substr(from, line.find(';') - from));
    std::string word;
    while (words >> word)
        if (const std::size_t eq = word.find('='); eq != std::string::npos) fields[word.substr(0, eq)] = word.substr(eq + 1);
    return fields;
}

bool Did(const std::vector<std::string>& actions, const std::string& action)
{
    // Compares the whole text of an action, not a part of it.
    return std::find(actions.begin(), actions.end(), action) != actions.end();
}

TEST(ExampleJobs, EachLineSimulatesAndEstimatesWhatItsTitleSays)
{
    std::size_t lines = 0;
    // Position 1 is left out, and only position 2 is a Rasch design.
    for (int position = 2; position <= 4; ++position) {
        SCOPED_TRACE(ExampleJobNames()[static_cast<std::size_t>(position)]);
        const bool rasch = position == 2;
        std::string sampleSize;
        for (const std::string& line : ExampleJob(position)) {
            // The sample size stands in a comment line and holds for the job lines below it until
            // the next such comment. Going through a number and back drops leading zeros, so it
            // can be compared with the text in SimObs.
            if (line.rfind("* sample size ", 0) == 0) sampleSize = IntText(ParseInt(line.substr(14)));
            if (line.find("tit ") == std::string::npos) continue;
            SCOPED_TRACE(line);
            ++lines;
            std::map<std::string, std::string> f = TitleFields(line);
            TRecordingJobHost host = OfferingHost();
            // Each line is run alone on a new host, which shows that it sets up all it needs and
            // does not lean on the lines before it.
            RunJob(host, {line});
            const std::vector<std::string> actions = host.Actions();
            const TReplayedJob job = ReplayActions(actions);
            // Must come before Runs[0] is taken.
            ASSERT_EQ(job.Runs.size(), 1u);
            const TRunSettings& run = job.Runs[0];
            EXPECT_EQ(run.Checked.count("opt_rm"), rasch ? 1u : 0u);
            EXPECT_EQ(run.Checked.count("opt_lca"), rasch ? 0u : 1u);
            ASSERT_FALSE(run.Presses.empty());
            // GenBut has to be the last press before the run, or the run would use data from
            // before the model was defined.
            EXPECT_EQ(run.Presses.back(), "GenBut");
            if (rasch) {
                // Drops the letter at the end of the field: "1a" gives item 1 and "25e" gives item
                // 25, which is also the row in the grid.
                const std::string item = IntText(ParseInt(f["i"].substr(0, f["i"].size() - 1)));
                EXPECT_EQ(run.Texts.at("SimAnz"), f["k"]);
                EXPECT_EQ(run.Texts.at("SimRange"), f["r"]);
                EXPECT_EQ(run.Texts.at("SimObs"), sampleSize);
                EXPECT_TRUE(Did(actions, "cell simrmpar 4 " + item + " [" + f["e"] + "]"));
            } else {
                EXPECT_EQ(run.Texts.at("lca_items"), f["i"]);
                EXPECT_EQ(run.Texts.at("lca_classes"), f["c"]);
            }
        }
    }
    // Shows that the loop met every job line, 2461 in all, and did not pass because lines were
    // skipped.
    EXPECT_EQ(lines, 2430u + 1u + 30u);
}

TEST(SyntaxBuilder, OutputOfEveryDataSourcePasses)
{
    for (const std::int32_t source : {0, 1, 2, 30, 31, 32, 34}) {
        for (const bool lca : {false, true}) {
            SCOPED_TRACE(IntText(source) + (lca ? " with lca" : ""));
            TJobSyntaxSource s;
            s.Stamp = "05.03.24 14:07";
            s.DataSource = source;
            s.DataFileName = "/data/Lemk 099.sav";
            // Only source 1 gets a weight, and only there are the WEIGHT line and its selection
            // expected.
            s.WeightName = source == 1 ? "w" : "";
            s.ItemNames = {"a", "b"};
            s.ClassAnalysis = lca;
            s.MinClasses = "1";
            s.MaxClasses = "3";
            const std::vector<std::string> lines = BuildJobSyntax(s);
            TRecordingJobHost host = OfferingHost();
            EXPECT_EQ(SyntaxErrorsOf(lines, host), std::vector<std::string>{});
            // One run also when both models are asked for, so they share a single RUN.
            EXPECT_EQ(host.Runs, 1);
            const std::vector<std::string> actions = host.Actions();
            EXPECT_NE(std::find(actions.begin(), actions.end(), "checkentry usevarlist 3"), actions.end());
            // RaschModel is not set here, so this relies on it being on by default.
            EXPECT_NE(std::find(actions.begin(), actions.end(), "check opt_rm 1"), actions.end());
            // The class range must show up exactly when class analysis is chosen.
            EXPECT_EQ(std::find(actions.begin(), actions.end(), "text opt_lca_hi 3") != actions.end(), lca);
            if (source == 1) {
                // The file name has a blank and a capital letter, and both must come through to
                // the open action unchanged.
                EXPECT_EQ(lines[2], "  OPEN SPSS=/data/Lemk 099.sav;");
                EXPECT_EQ(lines[3], "  WEIGHT=w;");
                // The file is opened before the weight is chosen.
                EXPECT_EQ(actions[0], "open 1 /data/Lemk 099.sav");
                EXPECT_EQ(actions[1], "select wghtvarbox 1");
            }
        }
    }
}

TEST(SyntaxBuilder, RunsTheModelsChosenNowAndNoOther)
{
    for (const bool rm : {false, true})
        for (const bool lca : {false, true}) {
            SCOPED_TRACE(std::string(rm ? "rm" : "-") + (lca ? " lca" : " -"));
            TJobSyntaxSource s;
            s.ItemNames = {"a"};
            s.RaschModel = rm;
            s.ClassAnalysis = lca;
            s.MinClasses = "2";
            s.MaxClasses = "4";
            TRecordingJobHost host = OfferingHost();
            // With both switches on at the start, the job has to switch off the model that was not
            // chosen, and leaving it unmentioned is not enough.
            host.CheckedControls.insert({"opt_rm", "opt_lca"});
            RunJob(host, BuildJobSyntax(s));
            const TReplayedJob job = ReplayActions(host.Actions());
            ASSERT_EQ(job.Runs.size(), 1u);
            // Both switched on before: the run is the job's last action, so they stand as it used them.
            EXPECT_EQ(host.Checked("opt_rm"), rm);
            // Asked of the host and not of the replay, because a switch that was already on leaves
            // no action to replay.
            EXPECT_EQ(host.Checked("opt_lca"), lca);
            if (lca) {
                EXPECT_EQ(job.Runs[0].Texts.at("opt_lca_lo"), "2");
                EXPECT_EQ(job.Runs[0].Texts.at("opt_lca_hi"), "4");
            }
        }
}

TEST(SyntaxBuilder, ListsItemsWithCommaAndBlankAndReadsTheWholeSource)
{
    TJobSyntaxSource s;
    s.Stamp = "now";
    s.DataSource = 2;
    s.DataFileName = "x.dat";
    s.ItemNames = {"a", "b"};
    // A comma and a blank follow every name, the last one too, which gives "a, b, ;".
    const std::vector<std::string> expected = {
        "* Kastelvorn Syntax Generator - now",
        "* ------------------------------------------------- READ DATA",
        "  OPEN ASCII=x.dat;",
        "* ------------------------------------------------- DEFINE MODEL",
        "  RASCH VARIABLES=a, b, ;",
        "  EST=RM RUN",
    };
    EXPECT_EQ(BuildJobSyntax(s), expected);
    s.ItemNames.clear();
    s.DataSource = 30;
    // Simulated data have no file to open, so a comment takes the place of the OPEN line and the
    // variables stay at index 4.
    EXPECT_EQ(BuildJobSyntax(s)[2].rfind("* Simulated data", 0), 0u);
    // With no items the command is still written, with an empty list.
    EXPECT_EQ(BuildJobSyntax(s)[4], "  RASCH VARIABLES=;");
    s.DataSource = 7;
    // An unknown source number is named in a comment line, so the job text can still be read by
    // the interpreter.
    EXPECT_EQ(BuildJobSyntax(s)[2], "* Datasource unknown: 7");
}

}  // namespace
}  // namespace kv::test
