// The job-language interpreter. Each line is trimmed and lower-cased into the working line; its
// keywords are searched as whole words in a fixed order and act at once. A message that ends the
// line skips the rest of it; an invalid seed ends the job through its closing steps.
#include "job_language.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

#include "kv_core.h"
#include "kv_text.h"
#include "rm_format.h"

namespace kv {

namespace {

bool IsWordChar(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
}

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

std::string LowerAscii(std::string s)
{
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
}

// Leading and trailing blanks and control characters removed.
std::string TrimControls(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

std::string Two(int v)
{
    return FormatIntZeroPad(v, 2);
}

bool Valid(std::int32_t n) { return n != MissingInt; }

// The characters of a number that a fixed field may cut: digits, and in the item grid's cells,
// which GENERATE reads as decimal numbers, also the point and the minus sign.
constexpr std::string_view Digits = "0123456789";
constexpr std::string_view CellChars = "0123456789.-";

// A point with digits on both sides continues the number it stands in: 10.5 is one number, whose
// decimal part no whole-number field may drop.
bool DecimalPoint(const std::string& text, std::size_t i)
{
    return text[i] == '.' && i > 0 && i + 1 < text.size() && IsDigit(text[i - 1]) && IsDigit(text[i + 1]);
}

// Whether the character at i belongs to the number around it: one of numberChars, or a decimal
// point.
bool OfNumber(const std::string& text, std::size_t i, std::string_view numberChars)
{
    return numberChars.find(text[i]) != std::string_view::npos || DecimalPoint(text, i);
}

// Whether a value read from a whole-number field is one: no longer than the field's width (a
// longer number was cut by it) and without a decimal part.
bool FitsField(const std::string& value, std::size_t width)
{
    if (value.size() > width) return false;
    for (std::size_t i = 0; i < value.size(); ++i)
        if (DecimalPoint(value, i)) return false;
    return true;
}

// A field's value as a number: the missing marker when it does not fit the field, so that a longer
// number or one with a decimal part is refused as an invalid one instead of being read cut.
std::int32_t FieldNumber(const std::string& value, std::size_t width)
{
    return FitsField(value, width) ? ParseInt(value) : MissingInt;
}

// The name of a list entry: its text before the first blank, lower-cased; a text variable's
// "[A] " mark in front is no part of it.
std::string EntryName(std::string text)
{
    if (text.rfind("[A] ", 0) == 0) text.erase(0, 4);
    const std::size_t blank = text.find(' ');
    return LowerAscii(blank == std::string::npos ? text : text.substr(0, blank));
}

int FindEntry(const std::vector<std::string>& entries, const std::string& name)
{
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (EntryName(entries[i]) == name) return static_cast<int>(i);
    return -1;
}

// The pieces of a list: a blank, "," or ";" ends a name.
std::vector<std::string> ListNames(const std::string& list)
{
    std::vector<std::string> names;
    std::string name;
    for (char ch : list) {
        if (IsBlank(ch) || ch == ',' || ch == ';') {
            if (!name.empty()) names.push_back(name);
            name.clear();
        } else {
            name += ch;
        }
    }
    if (!name.empty()) names.push_back(name);
    return names;
}

// One line of the job as the interpreter sees it.
class TJobLine {
public:
    TJobLine(const std::string& editorLine, std::int32_t number)
        : Original(TrimControls(editorLine)), Text(LowerAscii(Original)), Search(Text), Number(number)
    {
    }

    // Blanks out [from, to] of the searched text: a title is never searched for commands.
    void Mask(std::size_t from, std::size_t to)
    {
        for (std::size_t i = from; i <= to && i < Search.size(); ++i) Search[i] = ' ';
    }
    std::size_t Find(const std::string& keyword, std::size_t from = 0) const
    {
        return FindJobKeyword(Search, keyword, from);
    }
    bool Has(const std::string& keyword) const { return Find(keyword) != std::string::npos; }
    // The width characters that begin skip characters after the keyword found at pos (fewer at
    // the line's end), and the characters of their number that run on past them: a field that
    // ends in one of numberChars or a decimal point is followed by those and the decimal points
    // that come right after it. A value longer than its width is therefore one that does not fit
    // its field.
    std::string Value(std::size_t pos, const std::string& keyword, std::size_t skip, std::size_t width,
                      std::string_view numberChars = Digits) const
    {
        const std::size_t at = pos + TrimBlanks(keyword).size() + skip;
        if (at >= Text.size()) return std::string();
        std::size_t end = std::min(at + width, Text.size());
        if (end - at == width && width > 0 && OfNumber(Text, end - 1, numberChars))
            while (end < Text.size() && OfNumber(Text, end, numberChars)) ++end;
        return Text.substr(at, end - at);
    }
    std::int32_t Number32(std::size_t pos, const std::string& keyword, std::size_t skip, std::size_t width) const
    {
        return FieldNumber(Value(pos, keyword, skip, width), width);
    }
    // From right after the keyword up to the first ";" after it or the line's end.
    std::string UpToSemicolon(std::size_t pos, const std::string& keyword, const std::string& from) const
    {
        const std::size_t at = pos + TrimBlanks(keyword).size();
        if (at >= from.size()) return std::string();
        const std::size_t semi = from.find(';', at);
        return from.substr(at, semi == std::string::npos ? std::string::npos : semi - at);
    }

    std::string Original;  // trimmed, case kept
    std::string Text;      // trimmed, lower case
    std::string Search;    // Text with the texts of title and subtitle blanked
    std::int32_t Number;
};

enum class TLineEnd { Go, LineEnds, JobEnds };

class TJob {
public:
    TJob(IJobHost& host, const std::vector<std::string>& lines) : host_(host), lines_(lines) {}
    void Run();

private:
    TLineEnd DoLine(TJobLine& line);
    void TitleAndSubtitle(TJobLine& line);
    TLineEnd OpenData(const TJobLine& line);
    TLineEnd Weight(const TJobLine& line);
    TLineEnd SimBlock(const TJobLine& line);
    TLineEnd RaschSimulation(const TJobLine& line);
    void DefineItem(const TJobLine& line, std::int32_t item);
    void SplitGroups(const TJobLine& line);
    void ItemMatrix(const TJobLine& line);
    TLineEnd ClassSimulation(const TJobLine& line);
    void AbilityShape(const TJobLine& line, std::size_t at);
    TLineEnd RaschVariables(const TJobLine& line);
    TLineEnd ClassEstimation(const TJobLine& line);
    void RunOnce(const TJobLine& line);
    void SaveDataGrid(const TJobLine& line);
    void Progress(std::int32_t number);
    void Finish();

    // The one form of a syntax error: the line number, then the message; counted or not.
    void SyntaxError(const TJobLine& line, const std::string& message, bool counted)
    {
        host_.Log(" *** SYNTAX ERROR in job line " + IntText(line.Number) + ": " + message);
        if (counted) host_.CountError();
    }
    TLineEnd LineError(const TJobLine& line, const std::string& message)
    {
        SyntaxError(line, message, true);
        return TLineEnd::LineEnds;
    }
    void Number(const std::string& control, std::int32_t n) { host_.SetText(control, IntText(n)); }

    IJobHost& host_;
    const std::vector<std::string>& lines_;
    TJobMoment start_;
    std::int32_t runNumber_ = 0;
    bool beep_ = false;
};

void TJob::Run()
{
    if (lines_.empty()) {
        host_.ShowMessage("No lines found.");
        return;
    }
    start_ = host_.Now();
    host_.Log("[" + JobLogStamp(start_) + "|00000] Kastelvorn - Batch Job " + host_.DataFileName());
    host_.SetStatus(0, " Job started at " + host_.LocaleDateTime(start_));
    host_.ShowProgress(0.0);
    runNumber_ = 0;
    beep_ = false;
    const bool echo = host_.Checked("opt_logsyntax");
    try {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            TJobLine line(lines_[i], static_cast<std::int32_t>(i + 1));
            if (echo)
                host_.Log("[" + JobLogStamp(host_.Now()) + "|" + PadLeft(IntText(line.Number), 5) + "] " + line.Text);
            if (!line.Text.empty() && line.Text[0] == '*') continue;
            const TLineEnd end = DoLine(line);
            if (end == TLineEnd::JobEnds) break;
            if (end == TLineEnd::LineEnds) continue;
            if (line.Has("end")) break;
            Progress(line.Number);
        }
    } catch (...) {
        // An error of the window itself ends the job, through its closing steps all the same.
        Finish();
        throw;
    }
    Finish();
}

TLineEnd TJob::DoLine(TJobLine& line)
{
    // File and variable names are no commands: a file "end.sav", an item "run", a weight "sub" or
    // a folder "tit/". They are masked before the title and subtitle are looked for, each
    // occurrence, so that one inside a title leaves no real name after it unmasked.
    for (const std::string keyword : {"spss=", "ascii=", "weight=", "variables="}) {
        for (std::size_t p = line.Find(keyword); p != std::string::npos; p = line.Find(keyword, p + keyword.size())) {
            const std::size_t from = p + keyword.size();
            const std::size_t semi = line.Text.find(';', from);
            line.Mask(from, semi == std::string::npos ? line.Text.size() : semi);
        }
    }
    TitleAndSubtitle(line);
    if (TLineEnd e = OpenData(line); e != TLineEnd::Go) return e;
    if (TLineEnd e = Weight(line); e != TLineEnd::Go) return e;
    if (line.Has("logmc=")) host_.SetLogMcRows(line.Has("logmc=on"));
    if (TLineEnd e = SimBlock(line); e != TLineEnd::Go) return e;
    if (TLineEnd e = RaschVariables(line); e != TLineEnd::Go) return e;

    const bool rm = line.Has(" est=rm ");
    host_.SetChecked("opt_rm", rm);
    if (rm) {
        if (line.Has(" warm ")) host_.SetChecked("opt_warm", true);
        if (line.Has(" nowarm ")) host_.SetChecked("opt_warm", false);
    }
    if (TLineEnd e = ClassEstimation(line); e != TLineEnd::Go) return e;

    if (const std::size_t p = line.Find(" boot="); p != std::string::npos) {
        // The box takes the six characters unconverted: a longer number would run with its first six,
        // and the run would refuse a decimal part only with a message box of its own.
        const std::string samples = line.Value(p, " boot=", 0, 6);
        if (!FitsField(samples, 6))
            return LineError(line, line.Text + " Invalid value for number of bootstrap samples: " + samples);
        host_.SetChecked("opt_do_boot", true);
        host_.SetText("opt_boot_m", samples);
    }
    if (line.Has(" run")) RunOnce(line);
    if (line.Has("sav=all")) host_.AutoSaveAll();
    if (line.Has("sav=dat")) SaveDataGrid(line);
    if (line.Has(" clr ") && line.Has(" lst ")) host_.ClearListing();
    if (line.Has(" beep ")) beep_ = true;
    return TLineEnd::Go;
}

// "tit" and "sub" take the text up to the line's first ";"; that text is no command.
void TJob::TitleAndSubtitle(TJobLine& line)
{
    const std::size_t semi = line.Text.find(';');
    std::size_t tit = line.Find("tit");
    std::size_t sub = line.Find("sub");
    const std::size_t first = std::min(tit, sub);
    if (first != std::string::npos && semi != std::string::npos && semi > first) {
        line.Mask(first, semi);
        if (tit != first) tit = line.Find("tit");
        if (sub != first) sub = line.Find("sub");
    }
    const auto value = [&](std::size_t pos) {
        const std::size_t at = pos + 4;
        return semi != std::string::npos && semi >= at ? line.Text.substr(at, semi - at) : std::string();
    };
    if (tit != std::string::npos) host_.SetTitle(value(tit));
    if (sub != std::string::npos) host_.SetSubtitle(value(sub));
}

TLineEnd TJob::OpenData(const TJobLine& line)
{
    if (!line.Has("open")) return TLineEnd::Go;
    int kind = 0;
    std::size_t p = line.Find("spss=");
    std::string keyword = "spss=";
    if (p != std::string::npos) {
        kind = 1;
    } else if ((p = line.Find("ascii=")) != std::string::npos) {
        kind = 2;
        keyword = "ascii=";
    } else {
        return LineError(line, line.Text + " Maybe keyword SPSS or ASCII missing?");
    }
    const std::string name = TrimBlanks(line.UpToSemicolon(p, keyword, line.Original));
    if (name.empty()) return LineError(line, line.Text + " Maybe no file name entered?");
    if (!host_.OpenDataFile(name, kind)) return LineError(line, "Could not open " + name);
    return TLineEnd::Go;
}

TLineEnd TJob::Weight(const TJobLine& line)
{
    const std::size_t p = line.Find("weight=");
    if (p == std::string::npos) return TLineEnd::Go;
    const std::string name = TrimBlanks(line.UpToSemicolon(p, "weight=", line.Text));
    const int index = FindEntry(host_.Entries("wghtvarbox"), name);
    if (index < 0) return LineError(line, "Unknown weight variable " + name);
    if (const std::string refusal = host_.ChooseWeight(index); !refusal.empty()) return LineError(line, refusal);
    return TLineEnd::Go;
}

TLineEnd TJob::SimBlock(const TJobLine& line)
{
    if (!line.Has("sim ")) return TLineEnd::Go;
    if (line.Has("mod=")) {
        int code = -1;
        if (line.Has("mod=rnd")) code = 0;
        if (line.Has("mod=rm")) code = 1;
        if (line.Has("mod=lca")) code = 2;
        if (code < 0) return LineError(line, "Missing model name.");
        host_.SetTag("SIMPages", code);
        if (code == 0) {
            host_.ShowSheet("SIM_NONE");
            host_.Log(" ** WARNING: Random model 0 currently not supported for simulation.");
            host_.CountWarning();
            return TLineEnd::LineEnds;
        }
        const TLineEnd e = code == 1 ? RaschSimulation(line) : ClassSimulation(line);
        if (e != TLineEnd::Go) return e;
    }
    if (const std::size_t p = line.Find(" nobs="); p != std::string::npos) {
        const std::int32_t n = line.Number32(p, " nobs=", 0, 4);
        if (!Valid(n)) return LineError(line, line.Text + " Maybe no or invalid number of observations entered?");
        Number("SimObs", n);
    }
    if (const std::size_t p = line.Find(" simshape"); p != std::string::npos) AbilityShape(line, p);
    if (const std::size_t p = line.Find(" seed="); p != std::string::npos) {
        const std::int32_t seed = line.Number32(p, " seed=", 0, 6);
        if (!Valid(seed)) {
            SyntaxError(line, "Invalid seed." + line.Text, false);
            return TLineEnd::JobEnds;
        }
        Number("simseedbox", seed);
        host_.Log(" NOTE: Seed was " + IntText(seed));
        host_.SetSeed(static_cast<std::uint32_t>(seed));
    }
    // A refused generation leaves the earlier data set in place: the line must not run on it.
    if (line.Has(" gen ") && !host_.Generate())
        return LineError(line, "No data generated (GEN refused). Rest of line skipped.");
    return TLineEnd::Go;
}

TLineEnd TJob::RaschSimulation(const TJobLine& line)
{
    host_.ShowSheet("SIM_RM");
    if (const std::size_t p = line.Find("nitems="); p != std::string::npos) {
        const std::int32_t items = line.Number32(p, "nitems=", 0, 2);
        if (!Valid(items)) return LineError(line, "Maybe no or invalid number of items entered?");
        Number("SimAnz", items);
        if (const std::size_t m = line.Find(" max="); m != std::string::npos) {
            const std::string read = line.Value(m, " max=", 0, 1);
            const std::int32_t range = FieldNumber(read, 1);
            if (!Valid(range)) return LineError(line, "reading maximum value: " + read);
            Number("SimRange", range);
        }
        if (line.Has(" rand ")) host_.SelectEntry("simtyp", 0);
        if (line.Has(" equi ")) host_.SelectEntry("simtyp", 1);
        host_.Press("def_rm");
    }
    if (const std::size_t p = line.Find(" def "); p != std::string::npos) {
        const std::size_t item = line.Find(" item");
        if (item == std::string::npos) return LineError(line, line.Text + " Maybe keyword ITEM missing?");
        const std::int32_t k = line.Number32(item, " item", 1, 2);
        if (!Valid(k)) return LineError(line, line.Text + " Maybe no or invalid item number entered?");
        DefineItem(line, k);
    }
    if (line.Has(" split=")) SplitGroups(line);
    if (line.Has(" matrix ")) ItemMatrix(line);
    host_.SetChecked("opt_lrt_auto", line.Has(" racorr "));
    if (line.Has(" splittrue ")) host_.SetChecked("opt_split_true", true);
    if (line.Has(" saveobs ")) host_.SetChecked("opt_safetyobs", true);
    if (line.Has(" specdisc ")) host_.SetChecked("opt_specdisc", true);
    if (line.Has(" nospecdisc ")) host_.SetChecked("opt_specdisc", false);
    return TLineEnd::Go;
}

void TJob::DefineItem(const TJobLine& line, std::int32_t item)
{
    struct TColumn {
        const char* Keyword;
        int Col;
        std::size_t Width;
        const char* Failure;
    };
    static const TColumn columns[] = {
        {"sig", 1, 5, "reading Sigma. Set to default (random)."},
        {"del", 2, 5, "reading Delta. Set to default (1)."},
        {"gam", 3, 5, "reading Gamma. Set to default (0)."},
        {"err", 4, 5, "reading Error. Set to default (0)."},
        {"alg", 5, 1, "reading modus. Set to default (0)."},
    };
    if (item < 1 || item >= host_.GridRows("simrmpar") || host_.GridCols("simrmpar") < 6) {
        SyntaxError(line, "Item " + IntText(item) + " lies outside the item grid.", false);
        return;
    }
    for (const TColumn& c : columns) {
        const std::size_t p = line.Find(c.Keyword);
        if (p == std::string::npos) continue;
        const std::string value = line.Value(p, c.Keyword, 1, c.Width, CellChars);
        if (TrimBlanks(value).empty() || value.size() > c.Width)
            SyntaxError(line, c.Failure, false);
        else
            host_.SetCell("simrmpar", c.Col, item, value);
    }
}

// "no" switches position effects off, "ls" to a latin square, a number n to n position groups.
void TJob::SplitGroups(const TJobLine& line)
{
    const std::string value = line.Value(line.Find(" split="), " split=", 0, 2);
    if (value == "no") {
        host_.SetChecked("opt_split", false);
    } else if (value == "ls") {
        host_.SetChecked("opt_split", true);
        host_.SetChecked("opt_split_latin", true);
    } else {
        const std::int32_t groups = FieldNumber(value, 2);
        if (!Valid(groups) || groups < 1 || groups > 50) {
            SyntaxError(line, "Invalid number of split groups in " + line.Text, false);
            return;
        }
        host_.SetChecked("opt_split", true);
        host_.SetChecked("opt_split_group", true);
        host_.SelectEntry("opt_split_ng", groups - 1);
    }
}

// "dim(rr,cc)" sizes the item grid; "row(r) v1 v2 ..." fills one of its rows.
void TJob::ItemMatrix(const TJobLine& line)
{
    constexpr std::int32_t maxItems = 50;
    if (const std::size_t p = line.Find("dim("); p != std::string::npos) {
        const std::int32_t rows = line.Number32(p, "dim(", 0, 2);
        const std::int32_t cols = line.Number32(p, "dim(", 3, 2);
        const bool rowsValid = Valid(rows) && rows >= 1 && rows <= maxItems;
        const bool colsValid = Valid(cols) && cols >= 1 && cols <= maxItems;
        if (!rowsValid) SyntaxError(line, "invalid rowcount in " + line.Text, false);
        if (!colsValid) SyntaxError(line, "invalid colcount in " + line.Text, false);
        host_.SetGridSize("simrmpar", colsValid ? cols + 1 : host_.GridCols("simrmpar"),
                          rowsValid ? rows + 1 : host_.GridRows("simrmpar"));
    }
    const std::size_t p = line.Find("row(");
    if (p == std::string::npos) return;
    const std::int32_t row = line.Number32(p, "row(", 0, 2);
    if (!Valid(row) || row < 0) {
        SyntaxError(line, "invalid row identifier in " + line.Text, false);
        return;
    }
    if (row > maxItems) {
        SyntaxError(line, "Too many items (" + IntText(row) + ")", false);
        return;
    }
    if (row >= host_.GridRows("simrmpar")) {
        SyntaxError(line, "Row " + IntText(row) + " lies outside the item grid.", false);
        return;
    }
    const std::size_t close = line.Text.find(')', p);
    const std::string rest = close == std::string::npos ? std::string() : TrimBlanks(line.Text.substr(close + 1));
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < rest.size();) {
        std::size_t e = i;
        while (e < rest.size() && !IsBlank(rest[e])) ++e;
        pieces.push_back(rest.substr(i, e - i) + (e < rest.size() ? " " : ""));
        while (e < rest.size() && IsBlank(rest[e])) ++e;
        i = e;
    }
    if (static_cast<int>(pieces.size()) > host_.GridCols("simrmpar") - 1) {
        SyntaxError(line, "Too many values for row " + IntText(row) + " in " + line.Text, false);
        return;
    }
    if (row >= 1) host_.SetCell("simrmpar", 0, row, "Item " + IntText(row));
    for (std::size_t i = 0; i < pieces.size(); ++i) host_.SetCell("simrmpar", static_cast<int>(i) + 1, row, pieces[i]);
}

TLineEnd TJob::ClassSimulation(const TJobLine& line)
{
    host_.ShowSheet("SIM_LCA");
    const std::size_t p = line.Find(" nitems=");
    const std::int32_t items = p == std::string::npos ? MissingInt : line.Number32(p, " nitems=", 0, 2);
    if (!Valid(items)) return LineError(line, "(SIM LCA) No or invalid number of items entered.");
    std::string keyword = " nclasses=";
    std::size_t c = line.Find(keyword);
    if (c == std::string::npos) c = line.Find(keyword = " nclass=");
    const std::int32_t classes = c == std::string::npos ? MissingInt : line.Number32(c, keyword, 0, 2);
    if (!Valid(classes)) return LineError(line, "(SIM LCA) No or invalid number of classes entered.");
    Number("lca_items", items);
    Number("lca_classes", classes);
    host_.SetChecked("opt_lca", true);
    host_.Press("deflca");
    return TLineEnd::Go;
}

void TJob::AbilityShape(const TJobLine& line, std::size_t at)
{
    if (line.Has("norm")) host_.SelectEntry("simshape", 0);
    if (line.Has("unif")) host_.SelectEntry("simshape", 1);
    if (line.Has("skew")) host_.SelectEntry("simshape", 2);
    if (const std::size_t open = line.Text.find('(', at); open != std::string::npos) {
        const std::int32_t p1 = line.Number32(open, "(", 0, 2);
        if (Valid(p1))
            Number("sim_p1", p1);
        else
            SyntaxError(line, "reading distribution parameter 1.", false);
    }
    if (const std::size_t close = line.Text.find(')', at); close != std::string::npos) {
        // The field ends at ")": a number that does not fit it runs on to the left, over its digits,
        // its decimal point and its sign.
        const auto digit = [&line](std::size_t i) { return OfNumber(line.Text, i, Digits); };
        const std::size_t field = close >= 2 ? close - 2 : 0;
        std::size_t from = field;
        if (close - field == 2 && digit(field)) {
            while (from > 0 && digit(from - 1)) --from;
            if (from > 0 && line.Text[from - 1] == '-') --from;
        }
        const std::int32_t p2 = FieldNumber(line.Text.substr(from, close - from), 2);
        if (Valid(p2))
            Number("sim_p2", p2);
        else
            SyntaxError(line, "reading distribution parameter 2.", false);
    }
}

TLineEnd TJob::RaschVariables(const TJobLine& line)
{
    if (!line.Has("rasch")) return TLineEnd::Go;
    const std::size_t p = line.Find("variables=");
    if (p == std::string::npos) return LineError(line, line.Text + " Keyword ITEMS expected");
    const std::vector<std::string> entries = host_.Entries("usevarlist");
    bool refused = false;
    for (const std::string& name : ListNames(line.UpToSemicolon(p, "variables=", line.Text))) {
        const int index = FindEntry(entries, name);
        const std::string refusal = index < 0 ? "Unknown variable " + name : host_.CheckItem(index);
        if (!refusal.empty()) {
            SyntaxError(line, refusal, true);
            refused = true;
        }
    }
    // The items the line did check are items, also when it ends here.
    host_.FollowItems();
    return refused ? TLineEnd::LineEnds : TLineEnd::Go;
}

TLineEnd TJob::ClassEstimation(const TJobLine& line)
{
    if (!line.Has(" est=lca ")) {
        host_.SetChecked("opt_lca", false);
        return TLineEnd::Go;
    }
    host_.SetChecked("opt_lca", true);
    struct TBound {
        const char* Keyword;
        const char* Control;
        const char* Failure;
    };
    const auto bound = [&line](const char* keyword) {
        const std::size_t p = line.Find(keyword);
        return p == std::string::npos ? MissingInt : line.Number32(p, keyword, 0, 2);
    };
    // The bounds are checked as a pair before either box is written: a refused pair leaves both
    // boxes as they were, which the buttons keep within 1 to 12 and in order. An upper bound above
    // 12 passes; the run limits it with a warning.
    const std::int32_t lo = bound(" mincl=");
    if (!Valid(lo)) return LineError(line, "(LCA) No or invalid number for minimum number of classes to estimate.");
    const std::int32_t hi = bound(" maxcl=");
    if (!Valid(hi)) return LineError(line, "(LCA) No or invalid number for maximum number of classes to estimate.");
    for (const auto& [n, which] : {std::pair{lo, "Minimum"}, std::pair{hi, "Maximum"}})
        if (n < 1) return LineError(line, "(LCA) " + std::string(which) + " number of classes (" + IntText(n) + ") is below 1.");
    // Between crossed bounds a run would estimate nothing.
    if (lo > hi)
        return LineError(line, "(LCA) Minimum number of classes (" + IntText(lo)
                                   + ") exceeds maximum number of classes (" + IntText(hi) + ").");
    Number("opt_lca_lo", lo);
    Number("opt_lca_hi", hi);
    if (line.Has(" starttrue ")) host_.SetChecked("opt_lca_start_true", true);
    static const TBound counts[] = {
        {" startsets=", "opt_lca_rep_num", " Invalid value for number of starting sets for LCA: "},
        {" startiter=", "opt_lca_start_iter", " Invalid value for number of iterations per starting set for LCA: "},
        {" maxiter=", "opt_lca_maxiterbox", " Invalid value for maximum number of starting iterations for LCA: "},
    };
    for (const TBound& b : counts) {
        const std::size_t p = line.Find(b.Keyword);
        if (p == std::string::npos) continue;
        const std::string read = line.Value(p, b.Keyword, 0, 3);
        const std::int32_t n = FieldNumber(read, 3);
        if (!Valid(n)) return LineError(line, line.Text + b.Failure + read);
        Number(b.Control, n);
    }
    return TLineEnd::Go;
}

void TJob::RunOnce(const TJobLine& line)
{
    ++runNumber_;
    try {
        host_.Run();
    } catch (const std::exception&) {
        host_.Log("[ERROR] *** Execution no. " + IntText(runNumber_) + " (line " + IntText(line.Number) + ") failed ***");
    }
}

void TJob::SaveDataGrid(const TJobLine& line)
{
    const bool header = !line.Has("nohdr");
    host_.SetChecked("exp_header", header);
    if (!host_.MakeFolder("autosave")) host_.Log(">>> ERROR: Could not generate subdirectory \"autosave\"");
    const std::string title = TrimBlanks(host_.Title());
    const std::string base =
        "./autosave/sim" + (title.empty() ? JobFileStamp(host_.Now()) : SafeFileNamePart(title));
    if (!host_.SaveGridText(base + ".dat", header)) host_.Log(">>> Error autosaving " + base + ".dat");
    if (!host_.SaveGridSav(base + ".sav")) host_.Log(">>> Error autosaving " + base + ".sav");
}

void TJob::Progress(std::int32_t number)
{
    const double fraction = static_cast<double>(number) / static_cast<double>(lines_.size() + 1);
    host_.ShowProgress(fraction);
    host_.SetStatus(4, host_.JobFileName() + " - line " + IntText(number) + " ("
                           + FormatExt(static_cast<long double>(fraction) * 100.0L, 4, 1) + "%) "
                           + host_.Title());
    host_.ProcessEvents();
}

void TJob::Finish()
{
    constexpr std::int64_t day = 24LL * 60 * 60 * 1000;
    host_.HideProgress();
    const TJobMoment end = host_.Now();
    const std::int64_t elapsed = ((end.MsecsSinceEpoch - start_.MsecsSinceEpoch) % day + day) % day;
    const std::string finished = " Batch Job finished. (Duration: " + host_.LocaleTime(elapsed) + ")";
    host_.SetStatus(0, finished);
    host_.SetStatus(4, host_.JobFileName());
    host_.Log("[" + JobLogStamp(end) + "|-----]" + finished + "\r\n\r\n");
    if (beep_) host_.Beep();
}

}  // namespace

std::size_t FindJobKeyword(const std::string& line, const std::string& keyword, std::size_t from)
{
    const bool lead = !keyword.empty() && keyword.front() == ' ';
    const bool trail = !keyword.empty() && keyword.back() == ' ';
    const std::string core = TrimBlanks(keyword);
    if (core.empty()) return std::string::npos;
    for (std::size_t pos = line.find(core, from); pos != std::string::npos; pos = line.find(core, pos + 1)) {
        const bool beforeOk = pos == 0 || (lead ? IsBlank(line[pos - 1]) : !IsWordChar(line[pos - 1]));
        const std::size_t end = pos + core.size();
        const bool afterOk = end == line.size()
                             || (trail ? IsBlank(line[end]) : !IsWordChar(core.back()) || !IsWordChar(line[end]));
        if (beforeOk && afterOk) return pos;
    }
    return std::string::npos;
}

std::vector<std::string> JobLines(const std::string& text)
{
    std::vector<std::string> lines = SplitLines(text);
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

void RunJob(IJobHost& host, const std::vector<std::string>& lines)
{
    TJob(host, lines).Run();
}

std::string JobLogStamp(const TJobMoment& m)
{
    return Two(m.Year % 100) + "-" + Two(m.Month) + "-" + Two(m.Day) + " " + Two(m.Hour) + ":" + Two(m.Minute) + ":"
           + Two(m.Second);
}

std::string JobFileStamp(const TJobMoment& m)
{
    return Two(m.Year % 100) + Two(m.Month) + Two(m.Day) + Two(m.Hour) + Two(m.Minute) + Two(m.Second);
}

std::string SafeFileNamePart(const std::string& text)
{
    std::string s = text;
    for (char& ch : s) {
        const auto u = static_cast<unsigned char>(ch);
        if (u < 32 || u == 127 || std::string_view("/\\:*?\"<>|").find(ch) != std::string_view::npos) ch = '_';
    }
    return s;
}

}  // namespace kv
