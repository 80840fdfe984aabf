/*
 * Turns the batch debugger's command line into option values, positional words and back-end
 * arguments, and prints its usage and errors. BatParseCommandLine cuts the arguments at the first
 * "--backend" and matches the words before it against the parser that BatOptions assembles; words
 * no option takes become positional. Values stay in the BatOptions object, to be read through its
 * accessors after the parse. A parse error arrives as an exception, which is printed in its own
 * form and followed by the banner and the usage.
 */
#include "debugger/batch/BatCommandLine.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "common/resources/ResFormat.h"

namespace {

// The program's texts (its language resources may carry others under the same numbers).
const char* const kBannerFormat = "NORVIK PROBIX Command Line Utility V%1%";  // 0x4000
const char* const kLegalNotice = "Copyright Norvik. All rights reserved.";
const char* const kVersion = "5.2.9.0";
const char* const kUsageHeader = "Usage: probixbat <processor> <driver> <debug file> [options] [--backend <arguments>]\n";  // 0x4002
const char* const kUsageFooter = "The arguments after --backend go to the processor descriptor and the driver.\n";  // 0x4003

// Writes the indentation again after every line break, so "a\nb" comes out as two lines that both
// start with three blanks.
void Indented(const std::string& text, std::ostream& err) {
    err << "   ";
    for (char c : text) {
        err << c;
        if (c == '\n') err << "   ";
    }
}

// Splits a timestamp value: separators at the start and doubled ones give nothing; a value
// that ends with the separator (or is empty) ends with one empty item.
void Split(const std::string& value, char separator, std::vector<std::string>& items) {
    std::size_t position = 0;
    for (;;) {
        const std::size_t next = value.find(separator, position);
        // For ",a,,b" the first and the third comma are found at the current position and add
        // nothing, which leaves "a" and "b". For "a," the last round starts at the end of the
        // text, a position substr still accepts, and adds the empty item.
        if (next != position) items.push_back(value.substr(position, next == std::string::npos ? std::string::npos : next - position));
        if (next == std::string::npos) return;
        position = next + 1;
    }
}

}  // namespace

// Members are initialized in the order the class declares them, not in the order written here. The
// option objects therefore have to be declared ahead of the wrappers built from them, such as
// plugins_ from plugin_.
BatOptions::BatOptions()
    : silent_("silent", 0, "Do not print the banner."),
      plugin_("plugin", 0, true, "<file>", "Plug-in library to load."),
      macro_("macro", 0, true, "<file>", "Macro file to load."),
      cycles_("cycles", 0, "<count>", "Stop the run after this many cycles.", INT_MIN, INT_MAX, 0),
      flashLoader_("flash_loader", 0, true, "<file>", "Flash loader description; programs the flash before the run."),
      generateSim_("generate_sim", 0, "Flash the image made from the debug file."),
      timestampFile_("timestamp_file", 0, true, "<file>", "File that receives time stamps."),
      timestamp_("timestamp", 0, "<location>[,<location>...]", "Code locations that write time stamps.", ','),
      stackFile_("stack_file", 0, true, "<file>", "Name of stack usage log file."),
      stackLimit_("stack_limit", 0, "<percent threshold>", "Max allowed use of stack in percent (1-99)", 1, 99, 0),
      plugins_(plugin_), macros_(macro_), cyclesOnce_(cycles_), silentOnce_(silent_), flashLoaders_(flashLoader_),
      generateSimOnce_(generateSim_), timestampFileOnce_(timestampFile_), timestamps_(timestamp_),
      stackFileOnce_(stackFile_), stackLimitOnce_(stackLimit_) {
    // Hiding these four does not keep them from the command line: their wrappers join the parser
    // below like the others.
    timestampFile_.SetHidden(true);
    timestamp_.SetHidden(true);
    stackFile_.SetHidden(true);
    stackLimit_.SetHidden(true);
    // The wrappers are added, not the bare options. The list's type is spelled out because the
    // pointers have different types, from which none could be deduced.
    for (ClParser* p : std::initializer_list<ClParser*>{&plugins_, &macros_, &cyclesOnce_, &silentOnce_, &flashLoaders_,
                                                        &generateSimOnce_, &timestampFileOnce_, &timestamps_,
                                                        &stackFileOnce_, &stackLimitOnce_})
        parser_.Add(*p);
}

std::vector<std::string> BatOptions::TimestampItems() const {
    std::vector<std::string> items;
    // Items of all occurrences go into one list in order, so the values "a,b" and "c" give a, b
    // and c, with no trace of which option brought them.
    for (const std::string& value : timestamps_.Values()) Split(value, timestamp_.Separator(), items);
    return items;
}

void ClQuoteArg(const std::string& text, std::ostream& out) {
    // Text without any of these characters goes out unchanged. Otherwise it is put in quotes, and
    // a tab, line break, carriage return or quote becomes a backslash sequence: a"b is written as
    // "a\"b".
    if (text.find_first_of(" \n\t\r\"()") == std::string::npos) {
        out << text;
        return;
    }
    out << '"';
    for (char c : text) {
        switch (c) {
        case '\t': out << "\\t"; break;
        case '\n': out << "\\n"; break;
        case '\r': out << "\\r"; break;
        case '"': out << "\\\""; break;
        default: out << c; break;
        }
    }
    out << '"';
}

void ClPrintParseError(const ClParser::ParseError& error, std::ostream& err) {
    err << "***Error in command line option:\n";
    Indented(error.Message(), err);
    err << std::endl;
}

void ClPrintArgParseError(const ClArgParser::ParseError& error, std::ostream& err) {
    const ClArgPair& pair = error.Pair();
    err << "***Error in command line option:\n   " << pair.option.text;
    // A value that was a word of its own is printed behind its option, so the message shows both
    // words.
    if (pair.separate) err << ' ' << pair.para.text;
    err << "\n   " << error.Message() << '\n';
}

void ClPrintUnmatched(const ClLine::UnmatchedError& error, std::ostream& err) {
    err << "***Unexpected command line argument(s):\n";
    for (const ClArgText& word : error.Words()) err << "   " << word.text << std::endl;
    err << std::endl;
}

void ClPrintUsage(const ClParser& parser, std::ostream& err) {
    err << "Available command line options:\n";
    std::vector<const ClArg*> options;
    parser.CollectOptions(options);
    // The cast is needed because std::toupper is undefined for negative values other than EOF,
    // which a plain char can hold.
    auto upper = [](char c) { return std::toupper(static_cast<unsigned char>(c)); };
    // Sorts without regard to case; being stable, it keeps names that differ only in case in the
    // parser's order.
    std::stable_sort(options.begin(), options.end(), [&](const ClArg* a, const ClArg* b) {
        const std::string x = a->Name(), y = b->Name();
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                            [&](char p, char q) { return upper(p) < upper(q); });
    });
    for (const ClArg* option : options) err << option->Usage() << '\n';
}

void BatPrintBanner(std::ostream& out) {
    // The version replaces %1%, so the line ends in V5.2.9.0.
    out << "\n     " << ResFormatStr(ResFormat(kBannerFormat) % kVersion) << "\n     " << kLegalNotice << "\n\n";
}

void BatShowUsage(std::ostream& err, const ClParser& parser) {
    err << kUsageHeader;
    ClPrintUsage(parser, err);
    err << kUsageFooter;
}

int BatParseCommandLine(int argc, const char* const* argv, BatOptions& options, BatCommandLine& line,
                        std::ostream& out, std::ostream& err) {
    // Starts behind the program name and stops at the first "--backend"; a second one is passed on
    // as a back-end argument.
    int end = 1;
    while (end < argc && std::strcmp(argv[end], "--backend") != 0) ++end;
    // With four arguments and "--backend" at index 2, the back end gets the one at index 3.
    // Without the word, end equals argc, and std::min keeps the start from passing the end of the
    // array, so the list is empty. It is filled before the parse, hence also when the result is 1.
    line.backend.assign(argv + std::min(end + 1, argc), argv + argc);
    try {
        // The line takes the words after the program name and before "--backend".
        ClLine words(end, argv);
        for (const ClArgText& word : words.Parse(options.Parser())) line.positional.push_back(word.text);
        options.Parser().AnyMatched();
        return 0;
    } catch (const ClLine::UnmatchedError& e) {
        ClPrintUnmatched(e, err);
    } catch (const ClLine::ParaBeginsWithMinusError& e) {
        err << "BeginsMinus: " << e.Option().text << ' ' << e.Para().text << '\n';
    } catch (const ClArgParser::ParseError& e) {
        ClPrintArgParseError(e, err);
    } catch (const ClParser::ParseError& e) {
        ClPrintParseError(e, err);
    }
    // Reached only from a handler, as success has returned above. The banner goes to out and the
    // usage to err, and Silent() is not consulted here.
    BatPrintBanner(out);
    BatShowUsage(err, options.Parser());
    return 1;
}
