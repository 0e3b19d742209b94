#include "editor/board_words.h"

#include "core/board_commands.h"

namespace tav {
namespace {

uint64_t WordSetDrops = 0;

} // namespace

bool BoardWordsStamp::Current() const {
  return taken_ && drops_ == WordSetDrops && restriction_ == BoardRestriction &&
         commands_ == BoardCommands.Size() && functions_ == BoardFunctions.Size() &&
         boardName_ == BoardName;
}

void BoardWordsStamp::Take() {
  taken_ = true;
  drops_ = WordSetDrops;
  restriction_ = BoardRestriction;
  commands_ = BoardCommands.Size();
  functions_ = BoardFunctions.Size();
  boardName_ = BoardName;
}

void DropBoardWordSets() { ++WordSetDrops; }

} // namespace tav
