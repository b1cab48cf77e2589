// The texts the job editor writes for the user: the command reference, the example jobs and the
// job that the syntax builder makes of the current settings. All of them are read by the
// interpreter (job_language.h) as they stand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// The command reference that HELP appends to the editor.
std::vector<std::string> JobCommandReference();

// The entries of the example list, position 0 first ("Pls. select...").
std::vector<std::string> ExampleJobNames();

// The lines of example job position 1 to 4; empty for any other position.
std::vector<std::string> ExampleJob(int position);

// What the syntax builder reads from the analysis record and the window.
struct TJobSyntaxSource {
    std::string Stamp;                  // the current date and time in the locale's form
    std::int32_t DataSource = 0;
    std::string DataFileName;           // the full path of the loaded file (source 1 or 2)
    std::string WeightName;             // empty without a weight
    std::vector<std::string> ItemNames; // the items of the last run
    bool RaschModel = true;             // opt_rm
    bool ClassAnalysis = false;         // opt_lca
    std::string MinClasses, MaxClasses; // opt_lca_lo, opt_lca_hi
};

// The lines of the builder's job.
std::vector<std::string> BuildJobSyntax(const TJobSyntaxSource& source);

}  // namespace kv
