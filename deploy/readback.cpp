/*
 * Checks that a program arrived intact by listing it back and comparing it line by line.
 * CompareWithPico brings both sides into the form made by NormaliseListedLine, fetches the listing
 * through SendPicoCommand, joins what the board wrapped and logs the first differences. It needs a
 * deploy session with an open port and a board waiting at its prompt.
 */
#include "deploy/readback.h"

#include <vector>

#include "core/text.h"
#include "deploy/serial_link.h"

namespace tav {

namespace {

struct ListedLine {
    std::string Form;  // comparison form
    std::string Shown; // as written in the log
};

std::vector<std::string> SplitLf(const std::string &text) {
    std::vector<std::string> out;
    size_t pos = 0;
    for (;;) {
        size_t lf = text.find('\n', pos);
        out.push_back(text.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos));
        if (lf == std::string::npos)
            return out;
        pos = lf + 1;
    }
}

} // namespace

// Blanks and letter case are evened out inside quoted strings too: ? "a b" becomes PRINT"AB".
std::string NormaliseListedLine(const std::string &line) {
    std::string out;
    for (char c : UpperString(TrimSpaces(line)))
        if (c != ' ' && c != '\t')
            out.push_back(c);
    if (!out.empty() && out[0] == '?')
        out.replace(0, 1, "PRINT");
    return out;
}

std::string StripLineComment(const std::string &line) {
    // The added blank lets a bare REM match as well, while REMOTE=1 does not.
    std::string head = UpperString(TrimSpaces(line)) + " ";
    if (head.rfind("REM ", 0) == 0)
        return "";
    bool inString = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            inString = !inString;
        else if (line[i] == '\'' && !inString)
            return line.substr(0, i);
    }
    return line;
}

// Returns the number of differing lines, or -1 when no listing came. matched is only added to, so
// the caller sets its start value.
int CompareWithPico(const std::string &text, int &matched, bool crunched) {
    std::vector<ListedLine> local, board;
    for (const std::string &raw : SplitLf(text)) {
        std::string line = crunched ? StripLineComment(raw) : raw;
        std::string form = NormaliseListedLine(line);
        if (!form.empty())
            local.push_back({form, line});
    }
    std::string listing = SendPicoCommand("LIST ALL", 30000);
    if (Deploy.PicoCommandTimedOut)
        return -1;
    size_t lfs = 0;
    for (char c : listing)
        lfs += c == '\n';
    // A short reply with ERROR in it is a failure; a program of three lines that contains the word
    // has two LFs and passes.
    if (UpperString(listing).find("ERROR") != std::string::npos && lfs < 2)
        return -1;
    for (const std::string &line : SplitLf(listing)) {
        std::string form = NormaliseListedLine(line);
        if (!form.empty())
            board.push_back({form, line});
    }
    // A wrapped piece is the beginning of the local line: FORI=1TO9: takes in the next piece,
    // PRINTI:NEXT, and then equals FORI=1TO9:PRINTI:NEXT.
    for (size_t k = 0; k < local.size() && k < board.size(); ++k) {
        while (board[k].Form != local[k].Form && local[k].Form.rfind(board[k].Form, 0) == 0 &&
               k + 1 < board.size()) {
            board[k].Form += board[k + 1].Form;
            board[k].Shown += board[k + 1].Shown;
            board.erase(board.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        }
    }
    ResetDeployLogBudget(); // the comparison is kept however long the listing was
    DeployLogLine("Compare: Tavrino has " + std::to_string(local.size()) +
                  " line(s), the Pico listed " + std::to_string(board.size()));
    int differences = 0;
    size_t count = local.size() > board.size() ? local.size() : board.size();
    for (size_t k = 0; k < count; ++k) {
        const ListedLine *l = k < local.size() ? &local[k] : nullptr;
        const ListedLine *b = k < board.size() ? &board[k] : nullptr;
        if (l && b && l->Form == b->Form) {
            ++matched;
            continue;
        }
        ++differences;
        if (differences <= 8) {
            std::string n = std::to_string(k + 1);
            DeployLogLine("  Tavrino " + n + (l ? ": " + l->Shown : ": (nothing)"));
            DeployLogLine("  Pico    " + n + (b ? ": " + b->Shown : ": (nothing)"));
        }
    }
    return differences;
}

} // namespace tav
