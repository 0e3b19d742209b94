// The statements that manage files and folders on drives A: and B: (KILL, RENAME, COPY,
// MKDIR, RMDIR, CHDIR, DRIVE, FILES) and the DIR$( ) function. Every name goes through
// PicoPathToPcPath (language/drives.h), so nothing here reaches outside the drives.
//
// FILES and DIR$ match their patterns against entry names only ("*" and "?", without
// regard to case; "*.*" matches every name) and list the names sorted without regard to
// case.
#pragma once
#include "core/text.h"
#include "core/value.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tav {

// The names the last DIR$ search found, and how many DIR$ has returned so far.
inline std::vector<Text> DirList;
inline int64_t DirListIndex = 0;

// KILL f$ | RENAME old$ AS new$ | COPY from$ TO to$ | MKDIR d$ | RMDIR d$ | CHDIR d$
// | DRIVE d$: keyword (any case) first, then the text after it.
void CmdFileSystem(std::u16string_view keyword, std::u16string_view rest);
// FILES [pattern$]
void CmdFiles(std::u16string_view rest);
// DIR$([pattern$ [, FILE | DIR | ALL]]): the cursor after the name.
void FuncDir(Value& result);
// 1 when name matches the pattern ("*", "?", without regard to case).
int MatchesPattern(std::u16string_view pattern, std::u16string_view name);
// Forgets the last DIR$ search: the state between runs.
void ResetDirList();

} // namespace tav
