// The command reference, the example jobs and the syntax builder's job.
#include "job_texts.h"

#include "kv_core.h"
#include "rm_format.h"
#include "rm_record.h"

namespace kv {

// The numeric limits are spliced in from the program's own constants, so a changed bound shows up
// here without editing the text; the keywords are plain literals and must be kept in step with the
// interpreter by hand.
std::vector<std::string> JobCommandReference()
{
    const std::string maxObs = IntText(TObsVector::High);
    const std::string maxItems = IntText(TItemVector::High);
    // One element per line of text, in display order. Where a limit appears, the literals are
    // joined to a std::string first, which still makes a single element.
    return {
        "Available commands (last update: 2007-08-12)",
        "--------------------------------------------",
        "",
        "  *                    : Comment (\"*\" must be in first column.)",
        "  TIT aaaa;            : Title of problem (has to be terminated with a semicolon (;)",
        "  SUB aaaa;            : Subtitle of problem (has to be terminated with a semicolon (;)",
        "  OPEN                 : Open data file (SPSS or ASCII)",
        "      SPSS=...;        :    - Filename",
        "      ASCII=...;       :    - Filename",
        "  WEIGHT=...;          : Weight variable (its name in the variable list)",
        "  RASCH VARIABLES=...; : Items to analyse (names separated by blanks or commas)",
        "",
        "  SIM MOD=RND|RM|LCA   : Select model to simulate: RANDOM, RM, LCA",
        "     [MOD=RND]         :    * currently not supported",
        "     [MOD=RM]          :    * Options for simulation of RASCH MODEL",
        "        NITEMS=kk      :      Generate kk items (max. " + maxItems + ")",
        "        MAX=k          :       - Maximum value (+/-) for distribution of item difficulties",
        "        EQUI|RAND      :       - Item difficulties: equally spaced (equidistant) or at random",
        "        MATRIX DIM(kk,kk)  : - Size of the item grid: items, parameters",
        "        MATRIX ROW(kk) ... : - Values of one row of the item grid",
        "        DEF ITEM=kk    :      Specify (define) details for item k",
        "          SIG=kkkkk    :       - Difficulty (Sigma)",
        "          DEL=kkkkk    :       - Discrimination (Delta)",
        "          GAM=kkkkk    :       - Guessing Parameter (Gamma)",
        "          ERR=kkkkk    :       - Additional error term (model violations)",
        "          ALG=k        :       - How to apply error term (algorithm): 0=ignore 1=Ksi<0 2=odd/even 3=random 50%",
        "        SPLIT=NO|LS|kk :       - Position effects: none, latin square or kk groups (1-50)",
        "        SPLITTRUE      :       - Split by the true score",
        "        SAVEOBS        :       - Add the safety observations",
        "        SPECDISC|NOSPECDISC : - Treat discrimination parameter GLLAMM-like",
        "        RACORR         :       - Autocorrect zero frequencies of the LRT",
        "     [MOD=LCA]         :    * Options for simulation for LATENT CLASS MODEL",
        "        NITEMS=kk      :       - Number of items to simulate",
        "        NCLASSES=kk    :       - Number of (\"true\") classes to simulate (also NCLASS=kk)",
        "     NOBS=kkkk         :  Generate kkkk observations (max. " + maxObs + ")",
        "     SIMSHAPE=         :  Distribution of abilities: ",
        "          NORM(kk,kk)  :          * normal(mean,std)",
        "          UNIF(kk,kk)  :          * uniform(min,max)",
        "          SKEW(kk,kk)  :          * skewed(mean,std) [i.e. centered squared norm(mean,std)]",
        "     SEED=kkkkkk       :  Random number generator seed",
        "     GEN               :  Generate sample ",
        "  LOGMC=ON             : Keep parameter estimates in a Monte Carlo design.",
        "",
        "  EST=RM|LCA           : Which model is to estimate.",
        "     [EST=RM]          :    * Options for the RM",
        "        WARM|NOWARM    :       - Include WLE (\"WARM-Estimation\") for ability parameter",
        "     [EST=LCA]         :    * Options for the LCA",
        "        MINCL=kk       :       - Minimum number of classes to estimate",
        "        MAXCL=kk       :       - Maximum number of classes to estimate",
        "        STARTTRUE      :       - Use known values for start (i.e. SIM MOD=LCA or in the bootstrap).",
        "        STARTSETS=kkk  :           --> number of starting sets to probe",
        "        STARTITER=kkk  :           --> number of iterations per starting set",
        "        MAXITER=kkk    :       - Number of iterations for final LCA",
        "",
        "  BOOT=kkkkkk          : Bootstrap of the LRT (with EST=RM), kkkkkk samples (max. " + IntText(MaxBootstrapSamples) + ")",
        "                       :    - stays on for the runs that follow",
        "",
        "  RUN                  : Do it now!",
        "  SAV=ALL              : Autosave content of all data, output, log, ... ",
        "  SAV=DAT [NOHDR]      : Autosave content of data (SPSS+ASCII)",
        "  CLR LST              : Clear listing",
        "  END                  : Stop job processing",
        "  BEEP                 : Beep when finished executing the batch.",
        "",
        "Notes: ",
        "  - An asterisk (*) in the first column of a line marks the line as comment.",
        "  - Commands are not case-sensitive.",
        "  - Commands are whole words; they can share a line.",
        "  - The text of TIT and SUB up to the semicolon is no command.",
        "  - Title (TIT) and subtitle (SUB) must not share a line",
        "  - Equal signs (=) are obligatory.",
        "  - Basically, all commands set buttons, checkboxes, textfields, etc.",
        "",
        "Caution: ",
        "  - Number of digits (kkk) are obligatory.",
        "  - No extra spaces (or line breaks) between options and values (e.g. NITEMS~=~6).",
    };
}

// The position of a name is the number that ExampleJob switches on, so a new example needs its
// entry here and its case there at the same place. Position 0 is the prompt and has no job.
std::vector<std::string> ExampleJobNames()
{
    return {"Pls. select...", "Simple RM", "RM SIM 1", "Simple LCA Sim", "LCA SIM 1"};
}

namespace {

// Simulates items x classes and estimates one to five classes. The bootstrap belongs to the
// Rasch model's tests: switched on here it would never run and stay on for later runs.
std::string ClassSimulationLine(const std::string& title, std::int32_t items, std::int32_t classes)
{
    // The whole job fits on one line because commands can share a line. The title must hold no
    // semicolon, since the first one ends it and the rest would be read as commands. With the
    // title "Example LCA i=5 c=3", 5 items and 3 classes the line reads "tit Example LCA i=5 c=3;
    // sim mod=LCA nitems=05 nclasses=3 nobs=0500 gen est=lca mincl=1 maxcl=5 run".
    return "tit " + title + "; sim mod=LCA nitems=" + FormatIntZeroPad(items, 2) + " nclasses=" + IntText(classes)
           + " nobs=0500 gen est=lca mincl=1 maxcl=5 run";
}

// The design of "RM SIM 1": test length, range, sample size, deviating item and its error term.
std::vector<std::string> RaschSimulationDesign()
{
    // Kept as text, so that the title and the err= option show the same digits and no number
    // formatting comes between them.
    static const char* const errors[] = {"0.000", "0.250", "0.500", "0.750", "1.000", "1.250", "1.500", "1.750", "2.000"};
    // Already padded to four digits, the width that goes into nobs= unchanged.
    static const char* const sizes[] = {"0100", "0200", "0250", "0500", "0750", "1000"};
    std::vector<std::string> lines;
    // Capacity only; the number of lines comes from the loops below.
    lines.reserve(3000);
    // Numbers the runs through all the loops and is never reset, so each title is unique, from s1
    // to s2430.
    std::int32_t t = 0;
    for (std::int32_t k = 5; k <= 25; k += 5) {
        // The blank and comment lines before each level only structure the text for the reader;
        // the work is in the lines pushed by the innermost loop.
        lines.emplace_back("");
        lines.push_back("* test length " + IntText(k));
        for (std::int32_t r = 1; r <= 3; ++r) {
            lines.emplace_back("");
            lines.push_back("* range " + IntText(r));
            for (const char* n : sizes) {
                lines.emplace_back("");
                lines.push_back(std::string("* sample size ") + n);
                // First, middle and last item of the test. The integer division gives the exact
                // middle for an odd length (k=5: item 3) and the upper of the two middle items for
                // an even one (k=10: item 6).
                const std::pair<std::int32_t, const char*> positions[] = {{1, "a"}, {k / 2 + 1, "m"}, {k, "e"}};
                for (const auto& [i, mark] : positions) {
                    lines.emplace_back("");
                    lines.push_back("* deviating item " + IntText(i) + " (" + mark + ")");
                    for (const char* e : errors) {
                        ++t;
                        // Each line is a complete job that simulates, estimates and bootstraps.
                        // The settings appear twice: before the semicolon as title text, after it
                        // as commands. The first line has the title "s1   r=1  k=5 e=0.000  i=1a"
                        // and goes on with nitems=05, max=1, item=01, err=0.000 and nobs=0100. The
                        // item number is padded in the command but not in the title.
                        lines.push_back(" tit s" + IntText(t) + "   r=" + IntText(r) + "  k=" + IntText(k) + " e=" + e
                                        + "  i=" + IntText(i) + mark + ";   sim mod=RM nitems="
                                        + FormatIntZeroPad(k, 2) + " equi max=" + IntText(r)
                                        + " def  item=" + FormatIntZeroPad(i, 2) + " err=" + e + " alg=1 nobs=" + n
                                        + " gen splittrue saveobs  est=rm boot=000500 run");
                    }
                }
            }
        }
    }
    // 5 lengths x 3 ranges x 6 sample sizes x 3 positions x 9 error terms make 2430 runs; with 760
    // blank and comment lines the job has 3190 lines.
    return lines;
}

}  // namespace

// Builds the lines anew on each call, so the caller may change its copy freely.
std::vector<std::string> ExampleJob(int position)
{
    switch (position) {
    case 1:
        // The order matters: the file comes first because the other names refer to its variables,
        // and the weight comes before the items because the host refuses a checked item as weight.
        return {"open spss=lemk099.sav;", "weight=w;", "rasch variables=kft1,kft2,kft3,kft4,kft5;", "est=rm run"};
    case 2:
        return RaschSimulationDesign();
    case 3:
        return {ClassSimulationLine("Example LCA i=5 c=3", 5, 3)};
    case 4: {
        std::vector<std::string> lines = {"* LCA Sim 1", " "};
        // Six designs with five lines each, 30 simulations in all. The letters a to e repeat a
        // design under a different title; nothing else in the line changes.
        for (std::int32_t set = 1; set <= 6; ++set)
            for (const char letter : std::string("abcde")) {
                // Classes cycle through 1, 2, 3 while the items step from 5 to 7 after set 3,
                // which pairs each class count with both test lengths. Set 5 gives (5 - 1) % 3 + 1
                // = 2 classes and 7 items, titled "sim05a i=7 c=2" for its first letter.
                const std::int32_t classes = (set - 1) % 3 + 1;
                const std::int32_t items = set <= 3 ? 5 : 7;
                lines.push_back(ClassSimulationLine("sim" + FormatIntZeroPad(set, 2) + letter + " i=" + IntText(items)
                                                        + " c=" + IntText(classes),
                                                    items, classes));
            }
        return lines;
    }
    default:
        // Position 0, the prompt of the list, ends here too, as does a negative position.
        return {};
    }
}

// Writes the sections in the order a job needs them: data, weight, items, then the model with RUN.
// Names and class limits are copied as they stand, without a check.
std::vector<std::string> BuildJobSyntax(const TJobSyntaxSource& s)
{
    std::vector<std::string> lines;
    lines.push_back("* Kastelvorn Syntax Generator - " + s.Stamp);
    lines.push_back("* ------------------------------------------------- READ DATA");
    // Only sources 1 and 2 become a command. The simulated ones yield a comment, because the
    // source structure carries no simulation settings from which a SIM line could be written.
    switch (s.DataSource) {
    case 0:
        lines.push_back("* No data defined. Use <OPEN> or <SIM> statement or the <OPEN>- or <SIM>-Button on the DATA-Pages");
        break;
    case 1: lines.push_back("  OPEN SPSS=" + s.DataFileName + ";"); break;
    case 2: lines.push_back("  OPEN ASCII=" + s.DataFileName + ";"); break;
    case 30: lines.push_back("* Simulated data (random responses): generate them again with a SIM line"); break;
    case 31: lines.push_back("* Simulated data (Rasch model): generate them again with a SIM MOD=RM line"); break;
    case 32: lines.push_back("* Simulated data (latent classes): generate them again with a SIM MOD=LCA line"); break;
    default: lines.push_back("* Datasource unknown: " + IntText(s.DataSource)); break;
    }
    // Without a weight the line is left out altogether, so no WEIGHT command with an empty name is
    // written.
    if (!s.WeightName.empty()) lines.push_back("  WEIGHT=" + s.WeightName + ";");
    lines.push_back("* ------------------------------------------------- DEFINE MODEL");
    std::string items = "  RASCH VARIABLES=";
    // Each name brings its own separator, the last one included: items kft1 and kft2 give "RASCH
    // VARIABLES=kft1, kft2, ;". Without items the command stays, with an empty list.
    for (const std::string& name : s.ItemNames) items += name + ", ";
    lines.push_back(items + ";");
    // The models chosen now, and no other: a line without EST=RM switches the Rasch model off.
    std::string run = " ";
    // The two models are independent. Both chosen, with limits 1 and 5, give "EST=RM EST=LCA
    // MINCL=1 MAXCL=5 RUN" on one line; neither leaves a bare RUN.
    if (s.RaschModel) run += " EST=RM";
    if (s.ClassAnalysis) run += " EST=LCA MINCL=" + s.MinClasses + " MAXCL=" + s.MaxClasses;
    lines.push_back(run + " RUN");
    return lines;
}

}  // namespace kv
