// Which board of the board list a real board's device text (MM.DEVICE$) or a UF2 banner
// names, and how it differs from the simulated board.
#pragma once
#include <string>
#include <vector>

namespace tav {

struct BoardListView {
    const std::vector<std::string> *Names = nullptr;
    const std::vector<bool> *HasCommandFiles = nullptr;
    std::string SimulatedBoard;
};

int FindBoardForDevice(const std::string &device, const std::string &chip, const BoardListView &boards);
std::string DescribeBoardMismatch(const std::string &device, const std::string &simulatedBoard);

} // namespace tav
